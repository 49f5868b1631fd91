/*
 * Wraps the system's extended combo box, whose items carry images and indents. The item collection
 * is the master copy: a change in it reaches Update, which has the control refill its window
 * through RebuildItems. CreateWnd sends the stored state to a new window and routes the messages
 * of the inner combo box and edit through ChildProc; DestroyWnd saves selection and text and
 * undoes the routing, so the window can be recreated at any time. Dispatch turns the window's
 * notifications into events, and a change link keeps the image list handle current.
 */
#include "framework/vcl/comboex.h"

#include <algorithm>

#include "framework/rtl/free_watch.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/item_members.h"
#include "framework/vcl/messages.h"

namespace fw {

using namespace win;

// ---- TComboExItem / TComboExItems -------------------------------------------------------------------------

FW_ITEM_SETTER(TComboExItem, Caption, const std::string&, caption_)
FW_ITEM_SETTER(TComboExItem, ImageIndex, int, imageIndex_)
FW_ITEM_SETTER(TComboExItem, SelectedImageIndex, int, selectedImageIndex_)
FW_ITEM_SETTER(TComboExItem, OverlayImageIndex, int, overlayImageIndex_)
FW_ITEM_SETTER(TComboExItem, Indent, int, indent_)

void TComboExItem::Assign(TPersistent* source) {
    // When the members cannot be copied from this source, the base class decides what to do with
    // it.
    if (!CopyItemMembers(this, source, &TComboExItem::caption_, &TComboExItem::imageIndex_,
                         &TComboExItem::selectedImageIndex_, &TComboExItem::overlayImageIndex_,
                         &TComboExItem::indent_, &TComboExItem::data_)) {
        TCollectionItem::Assign(source);
        return;
    }
    // One notification after all the members are copied, where the setters could each cause a
    // refill.
    Changed(false);
}

// The data pointer is not published, as an address means nothing in a stored form description.
void TComboExItem::Publish(TPublisher<TComboExItem>& p) {
    p.Str("Caption", &TComboExItem::Caption, &TComboExItem::SetCaption);
    p.Int("ImageIndex", &TComboExItem::ImageIndex, &TComboExItem::SetImageIndex).SetDefault(-1);
    p.Int("SelectedImageIndex", &TComboExItem::SelectedImageIndex, &TComboExItem::SetSelectedImageIndex)
        .SetDefault(-1);
    p.Int("OverlayImageIndex", &TComboExItem::OverlayImageIndex, &TComboExItem::SetOverlayImageIndex)
        .SetDefault(-1);
    p.Int("Indent", &TComboExItem::Indent, &TComboExItem::SetIndent).SetDefault(0);
}

TComboExItems::TComboExItems(TCustomComboBoxEx* owner)
    : TCollection(TComboExItem::StaticClass(), FactoryOf<TComboExItem>()), owner_(owner) {
    SetOwner(owner);
    SetPropName("ItemsEx");
}

TComboExItem* TComboExItems::AddItem(const std::string& caption, int imageIndex, int selectedImageIndex,
                                     int overlayImageIndex, int indent, void* data) {
    // Holds back notifications until every field is set; otherwise the control could refill its
    // window for each setter and show a half-filled item.
    BeginUpdate();
    TComboExItem* it = Add();
    it->SetCaption(caption);
    it->SetImageIndex(imageIndex);
    it->SetSelectedImageIndex(selectedImageIndex);
    it->SetOverlayImageIndex(overlayImageIndex);
    it->SetIndent(indent);
    it->SetData(data);
    EndUpdate();
    return it;
}

void TComboExItems::Update(TCollectionItem*) {
    // The changed item is ignored and the whole list refilled. Before the window exists this does
    // nothing.
    owner_->RebuildItems();
}

// ---- TCustomComboBoxEx ------------------------------------------------------------------------------------

TCustomComboBoxEx::TCustomComboBoxEx(TComponent* owner)
    : TWinControl(owner),
      itemsEx_(std::make_unique<TComboExItems>(this)),
      imageLink_(std::make_unique<TChangeLink>()) {
    RegisterStandardControls();  // the window classes, on first use
    imageLink_->OnChange = TNotifyEvent(this, &TCustomComboBoxEx::ImageListChange);
    SetBounds(left_, top_, 145, 22);
    tabStop_ = true;
    color_ = clWindow;
    // Keeps the window colour set above from being replaced by the parent's colour.
    parentColor_ = false;
}

TCustomComboBoxEx::~TCustomComboBoxEx() {
    // The image list holds a pointer to imageLink_, which is about to be destroyed, so it must
    // forget it first.
    if (images_) images_->UnRegisterChanges(imageLink_.get());
    Unhook();
}

void TCustomComboBoxEx::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    CreateSubClass(p, WC_COMBOBOXEX);
    // Indexed by style_, so the order must match TComboBoxExStyle.
    static const DWORD types[] = {CBS_DROPDOWN, CBS_SIMPLE, CBS_DROPDOWNLIST};
    p.Style |= types[style_];
}

void TCustomComboBoxEx::CreateWnd() {
    TWinControl::CreateWnd();
    DWORD ex = 0;
    // In styleEx_ the enum value is the bit number, while the system has its own masks, so each
    // option is translated separately.
    if (styleEx_ & (1u << csExCaseSensitive)) ex |= CBES_EX_CASESENSITIVE;
    if (styleEx_ & (1u << csExNoEditImage)) ex |= CBES_EX_NOEDITIMAGE;
    if (styleEx_ & (1u << csExNoEditImageIndent)) ex |= CBES_EX_NOEDITIMAGEINDENT;
    if (styleEx_ & (1u << csExNoSizeLimit)) ex |= CBES_EX_NOSIZELIMIT;
    if (styleEx_ & (1u << csExPathWordBreak)) ex |= CBES_EX_PATHWORDBREAKPROC;
    SendMessage(handle_, CBEM_SETEXTENDEDSTYLE, 0, static_cast<LPARAM>(ex));
    SendMessage(handle_, CBEM_SETIMAGELIST, 0,
                reinterpret_cast<LPARAM>(images_ ? images_->Handle() : nullptr));
    SendMessage(handle_, CB_SETMINVISIBLE, static_cast<WPARAM>(std::max(1, dropDownCount_)), 0);
    // Keys and mouse go to these inner windows and not to handle_, so both need their own hook.
    // The edit may be missing, as in a drop-down list, hence the separate checks.
    combo_ = reinterpret_cast<HWND>(SendMessage(handle_, CBEM_GETCOMBOCONTROL, 0, 0));
    edit_ = reinterpret_cast<HWND>(SendMessage(handle_, CBEM_GETEDITCONTROL, 0, 0));
    if (combo_) {
        // Saved before the new procedure goes in, because ChildProc passes on to it whatever it
        // does not handle itself.
        comboOld_ = GetWindowProc(combo_);
        comboProc_ =
            MakeWndProc([this](HWND h, UINT m, WPARAM w, LPARAM l) { return ChildProc(h, m, w, l, false); });
        SetWindowProc(combo_, comboProc_);
    }
    if (edit_) {
        editOld_ = GetWindowProc(edit_);
        editProc_ =
            MakeWndProc([this](HWND h, UINT m, WPARAM w, LPARAM l) { return ChildProc(h, m, w, l, true); });
        SetWindowProc(edit_, editProc_);
    }
    // Items must be in place before the selection below can take effect. RebuildItems finds no
    // selection in a new window, so the saved itemIndex_ is applied here. A selected item brings
    // its own text; typed text is restored only without one, and only for csExDropDown.
    RebuildItems();
    if (itemIndex_ >= 0)
        SendMessage(handle_, CB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
    else if (!text_.empty() && style_ == csExDropDown)
        SetWindowText(handle_, text_.c_str());
}

void TCustomComboBoxEx::Unhook() {
    // Restores the old procedure only while ours is still the installed one; if another hook was
    // placed on top, this would cut it off.
    if (combo_ && IsWindow(combo_) && GetWindowProc(combo_) == comboProc_) SetWindowProc(combo_, comboOld_);
    if (comboProc_) RetireWndProc(comboProc_, comboOld_);
    if (edit_ && IsWindow(edit_) && GetWindowProc(edit_) == editProc_) SetWindowProc(edit_, editOld_);
    if (editProc_) RetireWndProc(editProc_, editOld_);
    // Clearing these makes a second call harmless, as when the destructor runs after DestroyWnd.
    comboProc_ = editProc_ = WNDPROC();
    combo_ = edit_ = nullptr;
}

void TCustomComboBoxEx::DestroyWnd() {
    if (handle_) {
        // The live window knows the user's latest choice and typing. Both are read before it goes,
        // for CreateWnd to restore.
        itemIndex_ = ItemIndex();
        text_ = GetText();
    }
    // Done before the window is destroyed, so that the inner windows' last messages do not run
    // through this control.
    Unhook();
    TWinControl::DestroyWnd();
}

LRESULT TCustomComboBoxEx::ChildProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool edit) {
    TMessage m{msg, wp, lp, 0};
    // The control's handlers (OnMouseEnter as the pointer comes over the edit) may free it.
    const TDispatchHold hold(this);
    // An exception must not pass through the system code that calls a window procedure, so it is
    // reported here.
    try {
        // The inner box and its edit are the control's: their keys, their focus and the mouse over
        // them.
        if (!InnerWindowMessage(h, m) && !hold.Freed()) ComboWndProc(m, h, edit ? editOld_ : comboOld_);
    } catch (...) {
        if (Application) Application->HandleException(this);
    }
    // m is a local, so its result can be returned even if a handler has freed the control.
    return m.Result;
}

void TCustomComboBoxEx::ComboWndProc(TMessage& m, HWND comboWnd, WNDPROC comboProc) {
    // Keys typed into the inner box or its edit reach the control's key events first (a handler
    // that swallows the key, or frees the control, ends the message here).
    if (DoInnerKeyMsg(m)) return;
    // The edit part asks the inner combo box for its colours: it shows the control's own.
    if ((m.Msg == WM_CTLCOLOREDIT || m.Msg == WM_CTLCOLORSTATIC) && comboWnd == combo_ && edit_ != nullptr &&
        reinterpret_cast<HWND>(m.LParam) == edit_) {
        // The colours go into the DC, while the background is the returned brush. The system uses
        // that brush after this call, so it has to be the control's lasting one and not a
        // temporary.
        HDC dc = reinterpret_cast<HDC>(m.WParam);
        SetTextColor(dc, ColorToRGB(Font()->Color()));
        SetBkColor(dc, ColorToRGB(Color()));
        Brush()->SetColor(Color());
        m.Result = reinterpret_cast<LRESULT>(Brush()->Handle());
        return;
    }
    // Everything else gets the window's original behaviour, through the procedure the caller chose
    // for this window.
    m.Result = CallWindowProc(comboProc, comboWnd, m.Msg, m.WParam, m.LParam);
}

void TCustomComboBoxEx::RebuildItems() {
    // Nothing is lost without a window, since CreateWnd calls this again once there is one.
    if (!HandleAllocated()) return;
    // Read before the reset below clears it. The position is kept, not the item: with B selected
    // in A, B, C, removing A leaves index 1, which is now C.
    int sel = ItemIndex();
    SendMessage(Handle(), CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < itemsEx_->Count(); ++i) {
        TComboExItem* it = itemsEx_->Items(i);
        COMBOBOXEXITEM ci;
        ci.mask =
            CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_OVERLAY | CBEIF_INDENT | CBEIF_LPARAM;
        ci.iItem = i;
        // This copy must live until the insert message returns, as pszText points into it.
        std::string caption = it->Caption();
        ci.pszText = const_cast<LPSTR>(caption.c_str());
        ci.iImage = it->ImageIndex();
        // An item without a selected image reuses its normal one: ImageIndex 3 with
        // SelectedImageIndex -1 shows image 3 in both states.
        ci.iSelectedImage = it->SelectedImageIndex() >= 0 ? it->SelectedImageIndex() : it->ImageIndex();
        ci.iOverlay = it->OverlayImageIndex();
        ci.iIndent = it->Indent();
        ci.lParam = reinterpret_cast<LPARAM>(it->Data());
        SendMessage(Handle(), CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&ci));
    }
    // An index past the new end is dropped: with index 2 selected and two items left, nothing is
    // selected.
    if (sel >= 0 && sel < itemsEx_->Count()) SendMessage(Handle(), CB_SETCURSEL, static_cast<WPARAM>(sel), 0);
}

int TCustomComboBoxEx::ItemIndex() const {
    // While a window exists it is the authority, because the user may have changed the selection;
    // itemIndex_ serves only without one.
    if (handle_) return static_cast<int>(SendMessage(handle_, CB_GETCURSEL, 0, 0));
    return itemIndex_;
}

void TCustomComboBoxEx::SetItemIndex(int v) {
    // Stored even without a window, so a value set early is applied by CreateWnd. -1 clears the
    // selection.
    itemIndex_ = v;
    if (HandleAllocated())
        SendMessage(Handle(), CB_SETCURSEL, static_cast<WPARAM>(static_cast<INT_PTR>(v)), 0);
}

std::string TCustomComboBoxEx::GetText() const {
    // Typing does not update text_, so the live window is asked whenever there is one.
    if (handle_) return GetWindowTextString(handle_);
    return text_;
}

void TCustomComboBoxEx::SetText(const std::string& value) {
    text_ = value;
    if (HandleAllocated()) SetWindowText(Handle(), value.c_str());
}

void TCustomComboBoxEx::SetStyle(TComboBoxExStyle v) {
    if (style_ == v) return;
    style_ = v;
    // The combo box type is fixed when the window is created, so the window is made anew;
    // DestroyWnd and CreateWnd carry over selection and text.
    if (HandleAllocated()) RecreateWnd();
}

void TCustomComboBoxEx::SetStyleEx(TComboBoxExStyles v) {
    styleEx_ = v;
    if (HandleAllocated()) RecreateWnd();
}

void TCustomComboBoxEx::SetDropDownCount(int v) {
    // The value is stored as given and only the window gets at least 1, so 0 stays 0 here but
    // shows one row.
    dropDownCount_ = v;
    if (HandleAllocated()) SendMessage(Handle(), CB_SETMINVISIBLE, static_cast<WPARAM>(std::max(1, v)), 0);
}

bool TCustomComboBoxEx::DroppedDown() const {
    return handle_ && SendMessage(handle_, CB_GETDROPPEDSTATE, 0, 0) != 0;
}

void TCustomComboBoxEx::SetDroppedDown(bool v) {
    if (HandleAllocated()) SendMessage(Handle(), CB_SHOWDROPDOWN, v ? TRUE : FALSE, 0);
}

void TCustomComboBoxEx::SetImages(TCustomImageList* v) {
    if (images_ == v) return;
    if (images_) {
        // Leaves the old list before joining the new one, or changes in the old list would still
        // reach this control.
        images_->UnRegisterChanges(imageLink_.get());
        images_->RemoveFreeNotification(this);
    }
    images_ = v;
    if (images_) {
        images_->RegisterChanges(imageLink_.get());
        // Asks to be told when the list is freed, which Notification relies on to drop the
        // pointer.
        images_->FreeNotification(this);
    }
    if (HandleAllocated())
        SendMessage(Handle(), CBEM_SETIMAGELIST, 0,
                    reinterpret_cast<LPARAM>(images_ ? images_->Handle() : nullptr));
}

void TCustomComboBoxEx::ImageListChange(TObject*) {
    // A changed list may have a new handle, so it is sent again.
    if (HandleAllocated())
        SendMessage(Handle(), CBEM_SETIMAGELIST, 0,
                    reinterpret_cast<LPARAM>(images_ ? images_->Handle() : nullptr));
}

void TCustomComboBoxEx::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation == opRemove && component == images_) {
        // The list is being freed: let go of it without calling it.
        images_ = nullptr;
        imageLink_->SetSender(nullptr);
        // The window also holds the list's handle, which must not be used once the list is gone.
        if (HandleAllocated()) SendMessage(Handle(), CBEM_SETIMAGELIST, 0, 0);
    }
}

void TCustomComboBoxEx::Change() {
    OnChange(this);
}

void TCustomComboBoxEx::Dispatch(TMessage& m) {
    if (m.Msg == CN_COMMAND) {
        switch (HIWORD(static_cast<DWORD>(m.WParam))) {
            case CBN_SELCHANGE:
                // Brings the cached index up to date before any handler runs.
                itemIndex_ = ItemIndex();
                // The change event may free the box: the select event only for a box still there.
                if (Survives(this, [this] { Change(); })) OnSelect(this);
                break;
            case CBN_EDITCHANGE:
                // Typing selects no item, so only the change event fires.
                Change();
                break;
            case CBN_DROPDOWN:
                OnDropDown(this);
                break;
            case CBN_CLOSEUP:
                OnCloseUp(this);
                break;
            default:
                break;
        }
        // An event may have freed the control, so from here only the message is touched, and the
        // base class is not called.
        m.Result = 0;
        return;
    }
    TWinControl::Dispatch(m);
}

void TCustomComboBoxEx::Publish(TPublisher<TCustomComboBoxEx>& p) {
    p.Object<TComboExItems>("ItemsEx", &TCustomComboBoxEx::ItemsEx, &TCustomComboBoxEx::SetItemsEx);
    p.Enum("Style", {"csExDropDown", "csExSimple", "csExDropDownList"}, &TCustomComboBoxEx::Style,
           &TCustomComboBoxEx::SetStyle)
        .SetDefault(csExDropDown);
    // A name's position here is the bit number that CreateWnd tests in styleEx_, so the order must
    // follow the enum.
    p.Set("StyleEx",
          {"csExCaseSensitive", "csExNoEditImage", "csExNoEditImageIndent", "csExNoSizeLimit",
           "csExPathWordBreak"},
          &TCustomComboBoxEx::StyleEx, &TCustomComboBoxEx::SetStyleEx);
    p.Object<TCustomImageList>("Images", &TCustomComboBoxEx::Images, &TCustomComboBoxEx::SetImages);
    p.Int("ItemIndex", &TCustomComboBoxEx::ItemIndex, &TCustomComboBoxEx::SetItemIndex).SetDefault(-1);
    p.Int("DropDownCount", &TCustomComboBoxEx::DropDownCount, &TCustomComboBoxEx::SetDropDownCount)
        .SetDefault(8);
    p.Event<void(TObject*)>("OnChange", &TCustomComboBoxEx::OnChange, &TCustomComboBoxEx::OnChange);
    p.Event<void(TObject*)>("OnSelect", &TCustomComboBoxEx::OnSelect, &TCustomComboBoxEx::OnSelect);
    p.Event<void(TObject*)>("OnDropDown", &TCustomComboBoxEx::OnDropDown, &TCustomComboBoxEx::OnDropDown);
    p.Event<void(TObject*)>("OnCloseUp", &TCustomComboBoxEx::OnCloseUp, &TCustomComboBoxEx::OnCloseUp);
}

}  // namespace fw
