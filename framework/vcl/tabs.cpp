/*
 * Wraps the system tab window and builds paged containers on top of it. The string list holds the
 * tab texts and copies each edit to the window if one exists; otherwise CreateWnd replays the
 * list, the sizes and the selection later. A click arrives in Dispatch, which asks CanChange first
 * and calls Change after the window has switched. In a page control the tabs are derived data:
 * edits to the page list or to a tab's visibility rebuild them through UpdateTabs, and ShowActive
 * makes page visibility follow activePage_. Tab indexes skip pages whose tab is hidden, page
 * indexes do not, so the two must be converted.
 */
#include "framework/vcl/tabs.h"

#include <algorithm>

#include "framework/rtl/scope_guard.h"
#include "framework/rtl/sysutils.h"
#include "framework/vcl/messages.h"

namespace fw {

using namespace win;

// ---- TTabStrings ------------------------------------------------------------------------------------------

void TTabStrings::Check(int index, bool allowEnd) const {
    // Insertion may also name the place just past the end: with 3 items, Insert accepts 0 to 3
    // while Get, Put and Delete accept 0 to 2.
    int limit = Count() + (allowEnd ? 1 : 0);
    if (index < 0 || index >= limit) throw EListError(Format("List index out of bounds (%d)", {index}));
}

std::string TTabStrings::Get(int index) const {
    Check(index, false);
    return items_[static_cast<std::size_t>(index)].first;
}

void TTabStrings::Put(int index, const std::string& s) {
    Check(index, false);
    items_[static_cast<std::size_t>(index)].first = s;
    // Without a window the list alone changes; CreateWnd later inserts the tabs from it.
    if (control_->HandleAllocated()) {
        TCITEM it;
        // The mask names the fields that are filled in; the rest of the structure is left unset
        // and must not be flagged.
        it.mask = TCIF_TEXT;
        it.pszText = const_cast<LPSTR>(s.c_str());
        SendMessage(control_->Handle(), TCM_SETITEMA, static_cast<WPARAM>(index),
                    reinterpret_cast<LPARAM>(&it));
    }
    control_->TabsChanged();
}

TObject* TTabStrings::GetObject(int index) const {
    Check(index, false);
    return items_[static_cast<std::size_t>(index)].second;
}

void TTabStrings::PutObject(int index, TObject* object) {
    Check(index, false);
    // The object is not part of what the window shows, so no message is sent.
    items_[static_cast<std::size_t>(index)].second = object;
}

void TTabStrings::Insert(int index, const std::string& s) {
    Check(index, true);
    // The list grows before the window does, so an OnGetImageIndex handler called below already
    // finds the new tab in Tabs. The object starts as null.
    items_.insert(items_.begin() + index, {s, nullptr});
    if (control_->HandleAllocated()) {
        TCITEM it;
        it.mask = TCIF_TEXT | TCIF_IMAGE;
        it.pszText = const_cast<LPSTR>(s.c_str());
        it.iImage = control_->GetImageIndex(index);
        SendMessage(control_->Handle(), TCM_INSERTITEMA, static_cast<WPARAM>(index),
                    reinterpret_cast<LPARAM>(&it));
    }
    control_->TabsChanged();
}

void TTabStrings::Delete(int index) {
    Check(index, false);
    items_.erase(items_.begin() + index);
    if (control_->HandleAllocated())
        SendMessage(control_->Handle(), TCM_DELETEITEM, static_cast<WPARAM>(index), 0);
    control_->TabsChanged();
}

void TTabStrings::Clear() {
    items_.clear();
    if (control_->HandleAllocated()) SendMessage(control_->Handle(), TCM_DELETEALLITEMS, 0, 0);
    // With Count now 0, TabsChanged sets the stored selection to -1.
    control_->TabsChanged();
}

// ---- TCustomTabControl ------------------------------------------------------------------------------------

TCustomTabControl::TCustomTabControl(TComponent* owner)
    : TWinControl(owner),
      tabs_(std::make_unique<TTabStrings>(this)),
      imageLink_(std::make_unique<TChangeLink>()),
      canvas_(std::make_unique<TControlCanvas>()) {
    canvas_->SetControl(this);
    RegisterStandardControls();  // the window classes, on first use
    SetBounds(left_, top_, 289, 193);
    controlStyle_ = csAcceptsControls | csDoubleClicks | csOpaque;
    // From here on, a change in the attached image list reaches ImageListChange through the link.
    imageLink_->OnChange = TNotifyEvent(this, &TCustomTabControl::ImageListChange);
}

TCustomTabControl::~TCustomTabControl() {
    canvas_->FreeHandle();
    // The list holds a pointer to the link, which dies with this control, so it must be withdrawn
    // first.
    if (images_) images_->UnRegisterChanges(imageLink_.get());
}

// Turns the stored properties into window styles. They are read only while a window is being
// created, which is why the property setters recreate it.
void TCustomTabControl::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    CreateSubClass(p, WC_TABCONTROL);
    // Keeps the tab window from painting over its child controls, such as the pages.
    p.Style |= WS_CLIPCHILDREN;
    if (multiLine_) p.Style |= TCS_MULTILINE;
    if (hotTrack_) p.Style |= TCS_HOTTRACK;
    if (ownerDraw_) p.Style |= TCS_OWNERDRAWFIXED;
    // The width sent in CreateWnd takes effect for fixed-width tabs; with 0 each tab stays as wide
    // as its text.
    if (tabWidth_ > 0) p.Style |= TCS_FIXEDWIDTH;
    switch (style_) {
        case tsButtons:
            p.Style |= TCS_BUTTONS;
            break;
        case tsFlatButtons:
            p.Style |= TCS_BUTTONS | TCS_FLATBUTTONS;
            break;
        default:
            break;
    }
    switch (tabPosition_) {
        case tpBottom:
            p.Style |= TCS_BOTTOM;
            break;
        case tpLeft:
            // The system control supports vertical tabs only together with the multiline style, so
            // it is added here whatever multiLine_ says.
            p.Style |= TCS_VERTICAL | TCS_MULTILINE;
            break;
        case tpRight:
            p.Style |= TCS_VERTICAL | TCS_RIGHT | TCS_MULTILINE;
            break;
        default:
            break;
    }
}

// Brings a new window up to date with the state held in the fields. It runs on first creation and
// after each RecreateWnd, so any new setting that lives in the window must be replayed here too.
void TCustomTabControl::CreateWnd() {
    TWinControl::CreateWnd();
    if (images_) SendMessage(handle_, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_->Handle()));
    if (tabHeight_ > 0 || tabWidth_ > 0)
        SendMessage(handle_, TCM_SETITEMSIZE, 0,
                    MAKELPARAM(static_cast<WORD>(tabWidth_), static_cast<WORD>(tabHeight_)));
    for (int i = 0; i < tabs_->Count(); ++i) {
        // This copy must outlive the SendMessage below, because pszText points into it.
        std::string s = tabs_->Get(i);
        TCITEM it;
        it.mask = TCIF_TEXT | TCIF_IMAGE;
        it.pszText = const_cast<LPSTR>(s.c_str());
        it.iImage = GetImageIndex(i);
        SendMessage(handle_, TCM_INSERTITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
    }
    // Selection comes after the insertions, since a tab must exist to be selected. The cast
    // through INT_PTR keeps -1 (no tab) sign-extended to the full width of WPARAM.
    SendMessage(handle_, TCM_SETCURSEL, static_cast<WPARAM>(static_cast<INT_PTR>(tabIndex_)), 0);
    Realign();
}

// While a window exists its own selection counts, and tabIndex_ may lag behind it; the field
// answers only when there is no window.
int TCustomTabControl::TabIndex() const {
    if (handle_) return static_cast<int>(SendMessage(handle_, TCM_GETCURSEL, 0, 0));
    return tabIndex_;
}

void TCustomTabControl::SetTabIndex(int value) {
    // An index out of range selects nothing instead of throwing: with 3 tabs, both 3 and -5 become
    // -1.
    if (value < -1 || value >= tabs_->Count()) value = -1;
    tabIndex_ = value;
    if (HandleAllocated())
        SendMessage(Handle(), TCM_SETCURSEL, static_cast<WPARAM>(static_cast<INT_PTR>(value)), 0);
}

// Called by TTabStrings after each change of the texts or their number. It repairs the stored
// selection and lays out the children again, since the tabs may now take up a different amount of
// room.
void TCustomTabControl::TabsChanged() {
    // If the last of 3 tabs was selected (2) and one is deleted, Count is 2 and the index drops to
    // 1. With no tabs left it becomes -1.
    if (tabIndex_ >= tabs_->Count()) tabIndex_ = tabs_->Count() - 1;
    // Before there is a window, the first tab added becomes the selected one.
    if (tabIndex_ < 0 && tabs_->Count() > 0 && !handle_) tabIndex_ = 0;
    if (HandleAllocated()) Realign();
}

// Defines setters for properties that are applied while the window is created. The selection is
// read back into tabIndex_ before RecreateWnd, because the old window takes its own copy with it
// and CreateWnd restores it from the field. An unchanged value returns early and spares the
// rebuild.
#define FW_TAB_SETTER(Name, field)                         \
    void TCustomTabControl::Set##Name(decltype(field) v) { \
        if (field == v) return;                            \
        field = v;                                         \
        if (HandleAllocated()) {                           \
            tabIndex_ = TabIndex();                        \
            RecreateWnd();                                 \
        }                                                  \
    }
FW_TAB_SETTER(MultiLine, multiLine_)
FW_TAB_SETTER(TabPosition, tabPosition_)
FW_TAB_SETTER(Style, style_)
FW_TAB_SETTER(HotTrack, hotTrack_)
FW_TAB_SETTER(OwnerDraw, ownerDraw_)
FW_TAB_SETTER(TabWidth, tabWidth_)
FW_TAB_SETTER(TabHeight, tabHeight_)
#undef FW_TAB_SETTER

void TCustomTabControl::SetImages(TCustomImageList* value) {
    // Returning here also keeps the link from being registered twice with the same list.
    if (images_ == value) return;
    if (images_) {
        images_->UnRegisterChanges(imageLink_.get());
        images_->RemoveFreeNotification(this);
    }
    images_ = value;
    if (images_) {
        images_->RegisterChanges(imageLink_.get());
        // Asks to be told when the list is freed; Notification then clears images_ before it can
        // dangle.
        images_->FreeNotification(this);
    }
    if (HandleAllocated()) {
        SendMessage(Handle(), TCM_SETIMAGELIST, 0,
                    reinterpret_cast<LPARAM>(images_ ? images_->Handle() : nullptr));
        // GetImageIndex answers -1 without a list, so attaching or detaching one changes the index
        // of tabs already in the window.
        UpdateTabImages();
    }
}

void TCustomTabControl::ImageListChange(TObject*) {
    if (HandleAllocated()) {
        // The list's handle is sent again in case the change gave it a new one.
        SendMessage(Handle(), TCM_SETIMAGELIST, 0,
                    reinterpret_cast<LPARAM>(images_ ? images_->Handle() : nullptr));
        Invalidate();
    }
}

void TCustomTabControl::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation == opRemove && component == images_) {
        // The list is being freed: let go of it without calling it.
        images_ = nullptr;
        imageLink_->SetSender(nullptr);
        if (HandleAllocated()) SendMessage(Handle(), TCM_SETIMAGELIST, 0, 0);
    }
}

void TCustomTabControl::UpdateTabImages() {
    if (!HandleAllocated()) return;
    for (int i = 0; i < tabs_->Count(); ++i) {
        TCITEM it;
        it.mask = TCIF_IMAGE;
        it.iImage = GetImageIndex(i);
        SendMessage(Handle(), TCM_SETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
    }
}

int TCustomTabControl::GetImageIndex(int tabIndex) {
    int index = tabIndex;
    // The handler starts from the tab's own index and may overwrite it. It is called even without
    // an image list, but its answer is then replaced by -1.
    OnGetImageIndex(this, tabIndex, index);
    return images_ ? index : -1;
}

RECT TCustomTabControl::DisplayRect() {
    RECT r = TWinControl::ClientRect();
    // FALSE asks for the conversion from the whole window area to the area left inside the tabs.
    // Without a window the full client rectangle is returned.
    if (HandleAllocated()) SendMessage(Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    return r;
}

void TCustomTabControl::AdjustClientRect(RECT& rect) {
    // The incoming rectangle is ignored: children are aligned in the area the tabs leave free.
    rect = DisplayRect();
}

int TCustomTabControl::IndexOfTabAt(int x, int y) {
    if (!HandleAllocated()) return -1;
    TCHITTESTINFO ht;
    ht.pt = POINT{x, y};
    return static_cast<int>(SendMessage(Handle(), TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht)));
}

RECT TCustomTabControl::TabRect(int index) {
    RECT r{0, 0, 0, 0};
    if (HandleAllocated())
        SendMessage(Handle(), TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    return r;
}

int TCustomTabControl::RowCount() {
    return HandleAllocated() ? static_cast<int>(SendMessage(Handle(), TCM_GETROWCOUNT, 0, 0)) : 1;
}

bool TCustomTabControl::CanChange() {
    bool allow = true;
    OnChanging(this, allow);
    return allow;
}

void TCustomTabControl::Change() {
    OnChange(this);
}

void TCustomTabControl::DrawTab(int index, const RECT& rect, bool active) {
    if (OnDrawTab) OnDrawTab(this, index, rect, active);
}

void TCustomTabControl::Dispatch(TMessage& m) {
    if (m.Msg == CN_NOTIFY && m.LParam) {
        auto* hdr = reinterpret_cast<NMHDR*>(m.LParam);
        if (hdr->code == TCN_SELCHANGING) {
            // For this notification a nonzero result refuses the change, hence the inversion of
            // CanChange.
            m.Result = CanChange() ? 0 : 1;
            return;
        }
        if (hdr->code == TCN_SELCHANGE) {
            // The window has already switched, so its index is stored before Change runs handlers
            // that may rely on it.
            tabIndex_ = TabIndex();
            Change();
            m.Result = 0;
            return;
        }
    }
    if (m.Msg == CN_DRAWITEM && m.LParam) {
        auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam);
        canvas_->Lock();
        // The canvas is lent the device context of the draw request. Its previous handle is kept
        // and put back by the scope guard, even if a drawing handler throws.
        const HDC own = canvas_->HandleAllocated();
        canvas_->SetHandle(di->hDC);
        canvas_->Font()->Assign(Font());
        canvas_->Brush()->Assign(Brush());
        {
            const auto restore = OnScopeExit([&] {
                canvas_->SetHandle(own);
                canvas_->Unlock();
            });
            DrawTab(static_cast<int>(di->itemID), di->rcItem, (di->itemState & ODS_SELECTED) != 0);
        }
        m.Result = 1;
        return;
    }
    TWinControl::Dispatch(m);
    // The base class handles the new size first; only then can the tabs report the area left for
    // the children.
    if (m.Msg == WM_SIZE) Realign();
}

void TCustomTabControl::Publish(TPublisher<TCustomTabControl>& p) {
    // SetTabIndex turns an index beyond the existing tabs into -1, so an index set before its tabs
    // would be lost; Tabs is therefore listed ahead of TabIndex.
    p.Object<TStrings>("Tabs", &TCustomTabControl::Tabs, &TCustomTabControl::SetTabs);
    p.Int("TabIndex", &TCustomTabControl::TabIndex, &TCustomTabControl::SetTabIndex).SetDefault(-1);
    p.Bool("MultiLine", &TCustomTabControl::MultiLine, &TCustomTabControl::SetMultiLine).SetDefault(0);
    p.Enum("TabPosition", {"tpTop", "tpBottom", "tpLeft", "tpRight"}, &TCustomTabControl::TabPosition,
           &TCustomTabControl::SetTabPosition)
        .SetDefault(tpTop);
    p.Enum("Style", {"tsTabs", "tsButtons", "tsFlatButtons"}, &TCustomTabControl::Style,
           &TCustomTabControl::SetStyle)
        .SetDefault(tsTabs);
    p.Int("TabHeight", &TCustomTabControl::TabHeight, &TCustomTabControl::SetTabHeight).SetDefault(0);
    p.Int("TabWidth", &TCustomTabControl::TabWidth, &TCustomTabControl::SetTabWidth).SetDefault(0);
    p.Bool("HotTrack", &TCustomTabControl::HotTrack, &TCustomTabControl::SetHotTrack).SetDefault(0);
    p.Bool("OwnerDraw", &TCustomTabControl::OwnerDraw, &TCustomTabControl::SetOwnerDraw).SetDefault(0);
    p.Object<TCustomImageList>("Images", &TCustomTabControl::Images, &TCustomTabControl::SetImages);
    p.Event<void(TObject*)>("OnChange", &TCustomTabControl::OnChange, &TCustomTabControl::OnChange);
    p.Event<void(TObject*, bool&)>("OnChanging", &TCustomTabControl::OnChanging,
                                   &TCustomTabControl::OnChanging);
    p.Event<void(TCustomTabControl*, int, const RECT&, bool)>("OnDrawTab", &TCustomTabControl::OnDrawTab,
                                                              &TCustomTabControl::OnDrawTab);
    p.Event<void(TObject*, int, int&)>("OnGetImageIndex", &TCustomTabControl::OnGetImageIndex,
                                       &TCustomTabControl::OnGetImageIndex);
}

// ---- TTabSheet --------------------------------------------------------------------------------------------

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
    // Not opaque: the page erases itself in the face colour behind its controls. A press on its
    // surface is its click and a double click its double click, as on any control.
    controlStyle_ = csAcceptsControls | csParentBackground | csCaptureMouse | csClickEvents | csDoubleClicks;
    color_ = clBtnFace;
    // A page starts hidden and is made visible by ShowActive, which raises OnShow on that first
    // switch as well.
    visible_ = false;
    SetBounds(left_, top_, 200, 150);
}

TTabSheet::~TTabSheet() {
    // Takes the page out of the control's list, which holds plain pointers and would otherwise
    // keep one to a destroyed page.
    if (pageControl_) pageControl_->RemovePage(this);
}

// Page membership follows the parent. The page leaves its old page control before the parent
// changes and joins the new one afterwards; setting the same page control again does not insert it
// twice.
void TTabSheet::SetParent(TWinControl* parent) {
    auto* pc = dynamic_cast<TPageControl*>(parent);
    if (pageControl_ && pageControl_ != pc) pageControl_->RemovePage(this);
    TWinControl::SetParent(parent);
    if (pc && pageControl_ != pc) pc->InsertPage(this);
}

void TTabSheet::SetPageControl(TPageControl* value) {
    if (value == pageControl_) return;
    SetParent(value);
    if (!value) TWinControl::SetParent(nullptr);
}

int TTabSheet::PageIndex() const {
    if (!pageControl_) return -1;
    const auto& pages = pageControl_->pages_;
    auto it = std::find(pages.begin(), pages.end(), this);
    return it == pages.end() ? -1 : static_cast<int>(it - pages.begin());
}

void TTabSheet::SetPageIndex(int value) {
    if (pageControl_) pageControl_->MovePage(this, value);
}

// Counts only the visible tabs before this page. With pages A, B and C and B's tab hidden, C has
// page index 2 but tab index 1. PageForTab does the reverse.
int TTabSheet::TabIndex() const {
    if (!pageControl_ || !tabVisible_) return -1;
    int k = 0;
    for (TTabSheet* p : pageControl_->pages_) {
        if (p == this) return k;
        if (p->tabVisible_) ++k;
    }
    return -1;
}

void TTabSheet::SetTabVisible(bool value) {
    if (tabVisible_ == value) return;
    tabVisible_ = value;
    // Hiding the tab of the active page does not change activePage_: the page stays shown while no
    // tab is selected.
    if (pageControl_) pageControl_->UpdateTabs();
}

void TTabSheet::SetImageIndex(int value) {
    imageIndex_ = value;
    if (pageControl_) pageControl_->UpdateTabImages();
}

void TTabSheet::SetHighlighted(bool value) {
    highlighted_ = value;
    int t = TabIndex();
    if (pageControl_ && t >= 0 && pageControl_->HandleAllocated())
        SendMessage(pageControl_->Handle(), TCM_HIGHLIGHTITEM, static_cast<WPARAM>(t),
                    MAKELPARAM(value ? 1 : 0, 0));
}

void TTabSheet::SetText(const std::string& value) {
    TWinControl::SetText(value);
    int t = TabIndex();
    // Only the one tab is rewritten; a page whose tab is hidden has index -1 and gets its text
    // into the tabs at the next UpdateTabs.
    if (pageControl_ && t >= 0) pageControl_->Tabs()->Put(t, value);
}

void TTabSheet::Publish(TPublisher<TTabSheet>& p) {
    p.Object<TPageControl>("PageControl", &TTabSheet::PageControl, &TTabSheet::SetPageControl);
    p.Bool("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible).SetDefault(1);
    p.Int("ImageIndex", &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex).SetDefault(-1);
    p.Bool("Highlighted", &TTabSheet::Highlighted, &TTabSheet::SetHighlighted).SetDefault(0);
    p.Int("PageIndex", &TTabSheet::PageIndex, &TTabSheet::SetPageIndex);
    p.Event<void(TObject*)>("OnShow", &TTabSheet::OnShow, &TTabSheet::OnShow);
    p.Event<void(TObject*)>("OnHide", &TTabSheet::OnHide, &TTabSheet::OnHide);
}

// ---- TPageControl -----------------------------------------------------------------------------------------

TPageControl::TPageControl(TComponent* owner) : TCustomTabControl(owner) {
    // Replaces the flags set by the base constructor, which drops csAcceptsControls.
    controlStyle_ = csDoubleClicks | csOpaque;
}

TPageControl::~TPageControl() {
    // Pages destroyed later must not call RemovePage on a control that no longer exists.
    for (TTabSheet* p : pages_) p->pageControl_ = nullptr;
}

TTabSheet* TPageControl::Pages(int index) const {
    if (index < 0 || index >= PageCount()) throw EListError(Format("List index out of bounds (%d)", {index}));
    return pages_[static_cast<std::size_t>(index)];
}

// The page must not be in the list yet; SetParent checks this before calling.
void TPageControl::InsertPage(TTabSheet* page) {
    pages_.push_back(page);
    page->pageControl_ = this;
    page->SetAlign(alClient);
    UpdateTabs();
    // The first page becomes active at once, except during loading, when Loaded makes the choice.
    if (!activePage_ && !HasState(csLoading)) SetActivePage(page);
}

void TPageControl::RemovePage(TTabSheet* page) {
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end()) return;
    // The successor is looked up before the erase, because FindNextPage needs the page's position.
    // With A, B and C, removing active B picks C and removing active C wraps to A.
    TTabSheet* next = activePage_ == page ? FindNextPage(page, true, true) : activePage_;
    // The search wraps round to its starting point, so a sole remaining candidate is the page
    // being removed.
    if (next == page) next = nullptr;
    pages_.erase(it);
    page->pageControl_ = nullptr;
    if (activePage_ == page) activePage_ = nullptr;
    UpdateTabs();
    if (next && !activePage_) SetActivePage(next);
}

void TPageControl::MovePage(TTabSheet* page, int index) {
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end()) return;
    pages_.erase(it);
    // The limit is the size after the erase: with 3 pages, index 5 becomes 2, which puts the page
    // last.
    index = std::clamp(index, 0, static_cast<int>(pages_.size()));
    pages_.insert(pages_.begin() + index, page);
    UpdateTabs();
}

void TPageControl::UpdateTabs() {
    // While the row is half built, tab indexes do not match the pages yet; the flag stops Change
    // from deriving the active page from them.
    updatingTabs_ = true;
    tabs_->Clear();
    for (TTabSheet* p : pages_)
        if (p->tabVisible_) tabs_->AddObject(p->GetText(), p);
    updatingTabs_ = false;
    // The selection is restored by page and not by position, so the active page keeps its tab
    // after a move. It is -1 when no page is active or the active page's tab is hidden.
    int t = activePage_ ? activePage_->TabIndex() : -1;
    SetTabIndex(t);
    UpdateTabImages();
}

TTabSheet* TPageControl::PageForTab(int tabIndex) const {
    int k = 0;
    for (TTabSheet* p : pages_) {
        if (!p->tabVisible_) continue;
        if (k == tabIndex) return p;
        ++k;
    }
    return nullptr;
}

int TPageControl::GetImageIndex(int tabIndex) {
    TTabSheet* p = PageForTab(tabIndex);
    int index = p ? p->imageIndex_ : tabIndex;
    OnGetImageIndex(this, tabIndex, index);
    return images_ ? index : -1;
}

// Events are raised only for pages whose visibility flips, in page order. Going from the first
// page to the third runs OnHide before OnShow; going back runs OnShow first.
void TPageControl::ShowActive() {
    for (TTabSheet* p : pages_) {
        bool show = p == activePage_;
        if (p->Visible() == show) continue;
        p->SetVisible(show);
        if (show)
            p->OnShow(p);
        else
            p->OnHide(p);
    }
}

// Switches by program, without OnChanging or OnChange. A page of another control is ignored, and
// null hides all pages and deselects the tab.
void TPageControl::SetActivePage(TTabSheet* page) {
    if (page && page->pageControl_ != this) return;
    activePage_ = page;
    SetTabIndex(page ? page->TabIndex() : -1);
    ShowActive();
    if (page && page->HandleAllocated()) page->BringToFront();
}

void TPageControl::SetActivePageIndex(int index) {
    if (index >= 0 && index < PageCount())
        SetActivePage(pages_[static_cast<std::size_t>(index)]);
    else
        SetActivePage(nullptr);
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const {
    int n = PageCount();
    if (n == 0) return nullptr;
    auto it = std::find(pages_.begin(), pages_.end(), current);
    // A page not in the list starts the search just outside it, so the first one tried is page 0
    // going forward and the last page going back.
    int start = it == pages_.end() ? (goForward ? n - 1 : 0) : static_cast<int>(it - pages_.begin());
    int i = start;
    for (int k = 0; k < n; ++k) {
        // Adding n keeps the remainder from going negative: with 3 pages, one step back from 0
        // gives (0 - 1 + 3) % 3 = 2. The last of the n steps lands on the start again, so current
        // itself can be returned.
        i = (i + (goForward ? 1 : -1) + n) % n;
        TTabSheet* p = pages_[static_cast<std::size_t>(i)];
        if (!checkTabVisible || p->tabVisible_) return p;
    }
    return nullptr;
}

void TPageControl::SelectNextPage(bool goForward, bool checkTabVisible) {
    TTabSheet* p = FindNextPage(activePage_, goForward, checkTabVisible);
    // Treated like a choice by the user: OnChanging may refuse it, and OnChange follows through
    // Change.
    if (!p || p == activePage_ || !CanChange()) return;
    SetActivePage(p);
    Change();
}

void TPageControl::Change() {
    if (!updatingTabs_) {
        // After a click the window's selection is ahead of activePage_, so the page is derived
        // from the tab. It is shown before the base class raises OnChange, so the handler already
        // sees the new ActivePage.
        TTabSheet* p = PageForTab(TabIndex());
        if (p != activePage_) {
            activePage_ = p;
            ShowActive();
        }
    }
    TCustomTabControl::Change();
}

void TPageControl::Loaded() {
    TCustomTabControl::Loaded();
    // Without an active page from the loaded form the first page is taken; otherwise page
    // visibility is brought in line with activePage_.
    if (!activePage_ && !pages_.empty())
        SetActivePage(pages_.front());
    else
        ShowActive();
}

void TPageControl::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
    // Reports the pages in page order, including those with hidden tabs.
    for (TTabSheet* p : pages_) proc(p);
}

void TPageControl::Dispatch(TMessage& m) {
    // Ctrl+Tab and Ctrl+Shift+Tab step through the pages.
    if (m.Msg == CM_DIALOGKEY && m.WParam == VK_TAB && (GetKeyState(VK_CONTROL) & 0x8000)) {
        // The high bit of GetKeyState means the key is down, so a released Shift goes forward. The
        // key counts as handled even when there is no other page to go to.
        SelectNextPage((GetKeyState(VK_SHIFT) & 0x8000) == 0);
        m.Result = 1;
        return;
    }
    TCustomTabControl::Dispatch(m);
}

void TPageControl::Publish(TPublisher<TPageControl>& p) {
    p.Object<TTabSheet>("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage);
}

}  // namespace fw
