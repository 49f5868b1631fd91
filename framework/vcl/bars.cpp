/*
 * Wraps the native status bar, tool bar and track bar as controls. Settings live in fields, so
 * setters work before a window exists; CreateParams turns some into window styles and CreateWnd
 * sends the others, again after each recreation. Tool buttons have no window: the tool bar keeps
 * them in order, mirrors them as native buttons under ids and copies the native rectangles back to
 * them. Native notifications come in through Dispatch, which finds the button by its id or the
 * panel by its index and calls the handlers.
 */
#include "framework/vcl/bars.h"

#include <algorithm>

#include "framework/rtl/free_watch.h"
#include "framework/rtl/sysutils.h"
#include "framework/vcl/item_members.h"
#include "framework/vcl/messages.h"

namespace fw {

using namespace win;

// ---- TStatusPanel / TStatusPanels -------------------------------------------------------------------------

FW_ITEM_SETTER(TStatusPanel, Text, const std::string&, text_)
FW_ITEM_SETTER(TStatusPanel, Width, int, width_)
FW_ITEM_SETTER(TStatusPanel, Alignment, TAlignment, alignment_)
FW_ITEM_SETTER(TStatusPanel, Style, TStatusPanelStyle, style_)
FW_ITEM_SETTER(TStatusPanel, Bevel, TStatusPanelBevel, bevel_)

void TStatusPanel::Assign(TPersistent* source) {
    // Copies the fields directly instead of through the setters, so the whole assignment is
    // reported by the one Changed call below. When the source does not fit, the base class decides
    // what to do with it.
    if (!CopyItemMembers(this, source, &TStatusPanel::text_, &TStatusPanel::width_, &TStatusPanel::alignment_,
                         &TStatusPanel::style_, &TStatusPanel::bevel_)) {
        TCollectionItem::Assign(source);
        return;
    }
    Changed(false);
}

void TStatusPanel::Publish(TPublisher<TStatusPanel>& p) {
    p.Str("Text", &TStatusPanel::Text, &TStatusPanel::SetText);
    p.Int("Width", &TStatusPanel::Width, &TStatusPanel::SetWidth).SetDefault(50);
    p.Enum("Alignment", {"taLeftJustify", "taRightJustify", "taCenter"}, &TStatusPanel::Alignment,
           &TStatusPanel::SetAlignment)
        .SetDefault(taLeftJustify);
    p.Enum("Style", {"psText", "psOwnerDraw"}, &TStatusPanel::Style, &TStatusPanel::SetStyle)
        .SetDefault(psText);
    p.Enum("Bevel", {"pbNone", "pbLowered", "pbRaised"}, &TStatusPanel::Bevel, &TStatusPanel::SetBevel)
        .SetDefault(pbLowered);
}

TStatusPanels::TStatusPanels(TStatusBar* bar)
    : TCollection(TStatusPanel::StaticClass(), FactoryOf<TStatusPanel>()), bar_(bar) {
    SetOwner(bar);
    SetPropName("Panels");
}

// Sends every panel again, whichever item changed: the control takes right edges rather than
// widths, so a new width also moves the panels after it.
void TStatusPanels::Update(TCollectionItem*) {
    bar_->UpdatePanels();
}

// ---- TStatusBar -------------------------------------------------------------------------------------------

TStatusBar::TStatusBar(TComponent* owner)
    : TWinControl(owner),
      panels_(std::make_unique<TStatusPanels>(this)),
      canvas_(std::make_unique<TControlCanvas>()) {
    RegisterStandardControls();  // the window classes, on first use
    canvas_->SetControl(this);
    controlStyle_ = csCaptureMouse | csClickEvents | csDoubleClicks | csOpaque;
    SetBounds(left_, top_, 150, 19);
    SetAlign(alBottom);
}

TStatusBar::~TStatusBar() = default;

void TStatusBar::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    CreateSubClass(p, STATUSCLASSNAME);
    // These styles stop the native control from placing and sizing itself, which would work
    // against Align.
    p.Style |= CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NOMOVEY;
    if (sizeGrip_) p.Style |= SBARS_SIZEGRIP;
}

void TStatusBar::CreateWnd() {
    TWinControl::CreateWnd();
    // A new window knows no panels, so parts, texts and simple mode are sent here each time it is
    // created.
    UpdatePanels();
}

void TStatusBar::UpdatePanels() {
    // Panels may change before there is a window; CreateWnd sends them later.
    if (!HandleAllocated()) return;
    int n = panels_->Count();
    if (n == 0) {
        // Without panels a single empty part fills the bar; -1 stands for the right border.
        int all = -1;
        SendMessage(Handle(), SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&all));
        SendMessage(Handle(), SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(""));
    } else {
        // The control wants cumulative right edges. Widths 50, 80 and 60 become 50, 130 and -1:
        // the last panel takes what is left, whatever its Width says.
        std::vector<int> rights(static_cast<std::size_t>(n));
        int x = 0;
        for (int i = 0; i < n; ++i) {
            x += panels_->Items(i)->Width();
            rights[static_cast<std::size_t>(i)] = i == n - 1 ? -1 : x;
        }
        SendMessage(Handle(), SB_SETPARTS, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(rights.data()));
        for (int i = 0; i < n; ++i) {
            TStatusPanel* panel = panels_->Items(i);
            // The low byte of this parameter is the part's index and the drawing flags are added
            // above it. pbLowered adds no flag, since a sunken border is the native default.
            WPARAM type = static_cast<WPARAM>(i);
            if (panel->Bevel() == pbNone) type |= SBT_NOBORDERS;
            if (panel->Bevel() == pbRaised) type |= SBT_POPOUT;
            std::string text = panel->Text();
            // The native control reads alignment from leading tabs, one for centred and two for
            // right: "Ready" aligned right is sent as "\t\tReady".
            if (panel->Alignment() == taCenter)
                text = "\t" + text;
            else if (panel->Alignment() == taRightJustify)
                text = "\t\t" + text;
            // An owner-drawn part gets the panel pointer as its data in place of text; Dispatch
            // finds the panel again by index.
            if (panel->Style() == psOwnerDraw)
                SendMessage(Handle(), SB_SETTEXTA, type | SBT_OWNERDRAW, reinterpret_cast<LPARAM>(panel));
            else
                SendMessage(Handle(), SB_SETTEXTA, type, reinterpret_cast<LPARAM>(text.c_str()));
        }
    }
    // The simple text is stored under its own id even while the panels show, so switching to
    // simple mode needs no further text.
    SendMessage(Handle(), SB_SETTEXTA, SB_SIMPLEID, reinterpret_cast<LPARAM>(simpleText_.c_str()));
    SendMessage(Handle(), SB_SIMPLE, simplePanel_ ? TRUE : FALSE, 0);
}

void TStatusBar::SetSimplePanel(bool v) {
    simplePanel_ = v;
    if (HandleAllocated()) SendMessage(Handle(), SB_SIMPLE, v ? TRUE : FALSE, 0);
}

void TStatusBar::SetSimpleText(const std::string& v) {
    simpleText_ = v;
    if (HandleAllocated())
        SendMessage(Handle(), SB_SETTEXTA, SB_SIMPLEID, reinterpret_cast<LPARAM>(simpleText_.c_str()));
}

// In simple mode the control's text is SimpleText, so code that reads or sets Text works on the
// line the user sees.
std::string TStatusBar::GetText() const {
    return simplePanel_ ? simpleText_ : TWinControl::GetText();
}

void TStatusBar::SetText(const std::string& value) {
    if (!simplePanel_) {
        TWinControl::SetText(value);
        return;
    }
    // Without a change there is no CM_TEXTCHANGED either. Otherwise it is sent by hand, because
    // this path goes round TWinControl::SetText.
    if (value == simpleText_) return;
    SetSimpleText(value);
    Perform(CM_TEXTCHANGED, 0, 0);
}

void TStatusBar::SetSizeGrip(bool v) {
    if (sizeGrip_ == v) return;
    sizeGrip_ = v;
    // The grip is a window style that CreateParams sets, so an existing window is made anew.
    if (HandleAllocated()) RecreateWnd();
}

// Gives an empty rectangle while there is no window, since the native control does the layout.
RECT TStatusBar::PanelRect(int index) {
    RECT r{0, 0, 0, 0};
    if (HandleAllocated())
        SendMessage(Handle(), SB_GETRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    return r;
}

// Without a handler the panel is just filled with the brush, which Dispatch has set to the bar's
// colour.
void TStatusBar::DrawPanel(TStatusPanel* panel, const RECT& rect) {
    if (OnDrawPanel)
        OnDrawPanel(this, panel, rect);
    else
        canvas_->FillRect(rect);
}

void TStatusBar::Dispatch(TMessage& m) {
    if (m.Msg == CN_DRAWITEM && m.LParam) {
        auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam);
        // Made signed so that an id such as -1 fails the range test below instead of passing for a
        // huge index.
        int i = static_cast<int>(di->itemID);
        if (i >= 0 && i < panels_->Count()) {
            // The device context belongs to the message, so the canvas borrows it for this one
            // panel and gives it up before returning.
            canvas_->SetHandle(di->hDC);
            canvas_->Font()->Assign(Font());
            canvas_->Brush()->SetColor(Color());
            DrawPanel(panels_->Items(i), di->rcItem);
            canvas_->SetHandle(nullptr);
        }
        // Reports the item as drawn even when the index matches no panel.
        m.Result = 1;
        return;
    }
    TWinControl::Dispatch(m);
}

void TStatusBar::Publish(TPublisher<TStatusBar>& p) {
    p.Object<TStatusPanels>("Panels", &TStatusBar::Panels, &TStatusBar::SetPanels);
    p.Bool("SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel).SetDefault(0);
    p.Str("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText);
    p.Bool("SizeGrip", &TStatusBar::SizeGrip, &TStatusBar::SetSizeGrip).SetDefault(1);
    p.Event<void(TStatusBar*, TStatusPanel*, const RECT&)>("OnDrawPanel", &TStatusBar::OnDrawPanel,
                                                           &TStatusBar::OnDrawPanel);
}

// ---- TToolButton ------------------------------------------------------------------------------------------

TToolButton::TToolButton(TComponent* owner) : TGraphicControl(owner) {
    controlStyle_ = csCaptureMouse | csSetCaption | csClickEvents;
    SetBounds(left_, top_, 23, 22);
}

TToolButton::~TToolButton() {
    // Takes the button out of the bar's list before it dies. A bar that was destroyed first has
    // already set toolBar_ to null.
    if (toolBar_) toolBar_->RemoveButton(this);
}

void TToolButton::SetParent(TWinControl* parent) {
    auto* bar = dynamic_cast<TToolBar*>(parent);
    // Leaves the old bar before the parent changes and joins the new one after it, so a button is
    // never listed in two bars. A parent that is no tool bar, or null, just removes it.
    if (toolBar_ && toolBar_ != bar) toolBar_->RemoveButton(this);
    TGraphicControl::SetParent(parent);
    if (bar && toolBar_ != bar) bar->InsertButton(this);
}

int TToolButton::Index() const {
    if (!toolBar_) return -1;
    const auto& b = toolBar_->buttons_;
    auto it = std::find(b.begin(), b.end(), this);
    return it == b.end() ? -1 : static_cast<int>(it - b.begin());
}

// Sends state, image and caption to the native button. That is enough for these setters but not
// for the style, which needs RebuildButtons.
void TToolButton::SyncButton() {
    if (toolBar_) toolBar_->UpdateButton(this);
}

void TToolButton::SetStyle(TToolButtonStyle v) {
    if (style_ == v) return;
    style_ = v;
    // The native style is given when a button is inserted and UpdateButton does not send it, so
    // the buttons are inserted again.
    if (toolBar_) toolBar_->RebuildButtons();
}
void TToolButton::SetImageIndex(int v) {
    imageIndex_ = v;
    SyncButton();
}
void TToolButton::SetGrouped(bool v) {
    grouped_ = v;
    // Grouped is part of the native style of a check button, hence a rebuild here too.
    if (toolBar_) toolBar_->RebuildButtons();
}
void TToolButton::SetMarked(bool v) {
    marked_ = v;
    SyncButton();
}
void TToolButton::SetIndeterminate(bool v) {
    indeterminate_ = v;
    SyncButton();
}
void TToolButton::SetWrap(bool v) {
    wrap_ = v;
    SyncButton();
}

// Presses or releases the button and keeps a group of check buttons consistent. Dispatch calls
// this after a user's click with the state the native button has taken.
void TToolButton::SetDown(bool v) {
    if (down_ == v) return;
    if (!v && grouped_ && style_ == tbsCheck && !allowAllUp_) {
        // The last pressed button of a group stays down unless the group allows all up.
        bool other = false;
        if (toolBar_)
            for (TToolButton* b : toolBar_->buttons_)
                if (b != this && b->grouped_ && b->down_) other = true;
        if (!other) return;
    }
    down_ = v;
    // Releases the other check buttons of the group by writing down_ directly: going through
    // SetDown would run the "last one down" rule for each of them. Their native buttons still need
    // SyncButton.
    if (v && grouped_ && toolBar_)
        for (TToolButton* b : toolBar_->buttons_)
            if (b != this && b->grouped_ && b->style_ == tbsCheck) b->down_ = false, b->SyncButton();
    SyncButton();
}

// The free notification lets Notification clear the pointer if the menu is destroyed before the
// button.
void TToolButton::SetDropdownMenu(TPopupMenu* v) {
    if (dropdownMenu_) dropdownMenu_->RemoveFreeNotification(this);
    dropdownMenu_ = v;
    if (dropdownMenu_) dropdownMenu_->FreeNotification(this);
}

void TToolButton::Notification(TComponent* component, TOperation operation) {
    TGraphicControl::Notification(component, operation);
    if (operation == opRemove && component == dropdownMenu_) dropdownMenu_ = nullptr;
}

// The native bar draws the caption, so it must be told of the new text.
void TToolButton::SetText(const std::string& value) {
    TGraphicControl::SetText(value);
    SyncButton();
}

void TToolButton::Click() {
    TGraphicControl::Click();
}

void TToolButton::Dispatch(TMessage& m) {
    // The tool bar window takes the mouse over its buttons.
    if (m.Msg == CM_HITTEST && toolBar_ && !toolBar_->HasState(csDesigning)) {
        m.Result = 0;
        return;
    }
    TGraphicControl::Dispatch(m);
    // Runs after the base class has handled the change. The button has no window of its own, so
    // the native button carries its enabled and hidden state.
    if (m.Msg == CM_ENABLEDCHANGED || m.Msg == CM_VISIBLECHANGED) SyncButton();
}

void TToolButton::Publish(TPublisher<TToolButton>& p) {
    p.Enum("Style", {"tbsButton", "tbsCheck", "tbsDropDown", "tbsSeparator", "tbsDivider"},
           &TToolButton::Style, &TToolButton::SetStyle)
        .SetDefault(tbsButton);
    p.Int("ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex).SetDefault(-1);
    p.Bool("Down", &TToolButton::Down, &TToolButton::SetDown).SetDefault(0);
    p.Bool("Grouped", &TToolButton::Grouped, &TToolButton::SetGrouped).SetDefault(0);
    p.Bool("AllowAllUp", &TToolButton::AllowAllUp, &TToolButton::SetAllowAllUp).SetDefault(0);
    p.Bool("Marked", &TToolButton::Marked, &TToolButton::SetMarked).SetDefault(0);
    p.Bool("Indeterminate", &TToolButton::Indeterminate, &TToolButton::SetIndeterminate).SetDefault(0);
    p.Bool("Wrap", &TToolButton::Wrap, &TToolButton::SetWrap).SetDefault(0);
    p.Object<TPopupMenu>("DropdownMenu", &TToolButton::DropdownMenu, &TToolButton::SetDropdownMenu);
}

// ---- TToolBar ---------------------------------------------------------------------------------------------

TToolBar::TToolBar(TComponent* owner)
    : TWinControl(owner),
      canvas_(std::make_unique<TControlCanvas>()),
      imageLink_(std::make_unique<TChangeLink>()) {
    RegisterStandardControls();  // the window classes, on first use
    canvas_->SetControl(this);
    // No csCaptureMouse: the window captures the mouse itself while a button is held.
    controlStyle_ = csAcceptsControls | csClickEvents | csDoubleClicks;
    // A change inside an image list reaches the bar through this link.
    imageLink_->OnChange = TNotifyEvent(this, &TToolBar::ImageListChange);
    SetBounds(left_, top_, 150, 29);
    SetAlign(alTop);
}

TToolBar::~TToolBar() {
    // Cuts the buttons loose first; otherwise a button destroyed later would call RemoveButton on
    // a bar that no longer exists.
    for (TToolButton* b : buttons_) b->toolBar_ = nullptr;
    // The image lists may outlive the bar and must not keep its link.
    for (TCustomImageList* il : {images_, disabledImages_, hotImages_})
        if (il) il->UnRegisterChanges(imageLink_.get());
}

TToolButton* TToolBar::Buttons(int index) const {
    if (index < 0 || index >= ButtonCount())
        throw EListError(Format("List index out of bounds (%d)", {index}));
    return buttons_[static_cast<std::size_t>(index)];
}

void TToolBar::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    CreateSubClass(p, TOOLBARCLASSNAME);
    // The CCS styles leave placing to Align, and TBSTYLE_CUSTOMERASE makes the control send the
    // pre-erase stage that CustomDraw handles.
    p.Style |= CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NORESIZE | CCS_NODIVIDER | TBSTYLE_CUSTOMERASE;
    if (flat_) p.Style |= TBSTYLE_FLAT;
    if (list_) p.Style |= TBSTYLE_LIST;
    if (wrapable_) p.Style |= TBSTYLE_WRAPABLE;
    if (transparent_) p.Style |= TBSTYLE_TRANSPARENT;
}

namespace {
// The style is read once, at insertion. Both separator styles become the same native separator,
// and Grouped counts for check buttons alone.
BYTE NativeStyle(const TToolButton* b) {
    switch (b->Style()) {
        case tbsCheck:
            return static_cast<BYTE>(BTNS_CHECK | (b->Grouped() ? BTNS_GROUP : 0));
        case tbsDropDown:
            return BTNS_DROPDOWN;
        case tbsSeparator:
        case tbsDivider:
            return BTNS_SEP;
        default:
            return BTNS_BUTTON;
    }
}
}  // namespace

void TToolBar::CreateWnd() {
    TWinControl::CreateWnd();
    // The drop-down arrows are an extended style of the tool bar itself, set by message once the
    // window exists.
    SendMessage(handle_, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
    SendMessage(handle_, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_ ? images_->Handle() : nullptr));
    SendMessage(handle_, TB_SETDISABLEDIMAGELIST, 0,
                reinterpret_cast<LPARAM>(disabledImages_ ? disabledImages_->Handle() : nullptr));
    SendMessage(handle_, TB_SETHOTIMAGELIST, 0,
                reinterpret_cast<LPARAM>(hotImages_ ? hotImages_->Handle() : nullptr));
    SendMessage(handle_, TB_SETINDENT, static_cast<WPARAM>(indent_), 0);
    // Comes last, so that the buttons are measured with the image lists and indent already in
    // place.
    RebuildButtons();
}

// Empties the native bar and inserts every button again in the order of buttons_. It is used
// whenever something changes that UpdateButton cannot send, and it does nothing until there is a
// window.
void TToolBar::RebuildButtons() {
    if (!HandleAllocated()) return;
    while (SendMessage(handle_, TB_BUTTONCOUNT, 0, 0) > 0) SendMessage(handle_, TB_DELETEBUTTON, 0, 0);
    if (!showCaptions_)
        SendMessage(handle_, TB_SETMAXTEXTROWS, 0, 0);
    else
        SendMessage(handle_, TB_SETMAXTEXTROWS, 1, 0);
    // Image and button sizes must be set before the insertions below, as the native bar lays out
    // its buttons by them.
    if (images_)
        SendMessage(handle_, TB_SETBITMAPSIZE, 0,
                    MAKELPARAM(static_cast<WORD>(images_->Width()), static_cast<WORD>(images_->Height())));
    else if (showCaptions_)
        SendMessage(handle_, TB_SETBITMAPSIZE, 0, 0);  // caption-only buttons keep no room for an image
    else
        SendMessage(handle_, TB_SETBITMAPSIZE, 0, MAKELPARAM(16, 15));
    SendMessage(handle_, TB_SETBUTTONSIZE, 0,
                MAKELPARAM(static_cast<WORD>(buttonWidth_), static_cast<WORD>(buttonHeight_)));
    for (TToolButton* b : buttons_) {
        TBBUTTON nb;
        nb.idCommand = b->id_;
        nb.fsStyle = NativeStyle(b);
        // For a separator the native control reads this field as a width in pixels, not as an
        // image index. A separator 8 wide passes 8.
        nb.iBitmap = b->style_ == tbsSeparator || b->style_ == tbsDivider ? b->Width() : b->imageIndex_;
        nb.dwData = reinterpret_cast<DWORD_PTR>(b);
        SendMessage(handle_, TB_INSERTBUTTONA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&nb));
        // Adds state and caption. It also refreshes bounds, but buttons not inserted yet have no
        // native index and keep theirs, so a separator's Width is still intact when its turn
        // comes.
        UpdateButton(b);
    }
    UpdateButtonBounds();
}

// Brings one native button up to date with its TToolButton. The mask names state, image and text;
// what it leaves out, such as the style, stays as inserted.
void TToolBar::UpdateButton(TToolButton* b) {
    if (!HandleAllocated()) return;
    TBBUTTONINFO info;
    info.dwMask = TBIF_STATE | TBIF_IMAGE | TBIF_TEXT;
    BYTE state = 0;
    if (b->Enabled()) state |= TBSTATE_ENABLED;
    // A check button stays checked natively, while any other style can just be shown pressed.
    if (b->down_) state |= b->style_ == tbsCheck ? TBSTATE_CHECKED : TBSTATE_PRESSED;
    // An invisible button still shows at design time, where it has to remain reachable.
    if (!b->Visible() && !HasState(csDesigning)) state |= TBSTATE_HIDDEN;
    if (b->indeterminate_) state |= TBSTATE_INDETERMINATE;
    if (b->marked_) state |= TBSTATE_MARKED;
    if (b->wrap_) state |= TBSTATE_WRAP;
    info.fsState = state;
    info.iImage = b->style_ == tbsSeparator || b->style_ == tbsDivider ? b->Width() : b->imageIndex_;
    // The string must live until SendMessage returns, because info holds a bare pointer into it.
    // Without captions an empty text is sent.
    std::string caption = showCaptions_ ? b->GetText() : std::string();
    info.pszText = const_cast<LPSTR>(caption.c_str());
    SendMessage(handle_, TB_SETBUTTONINFOA, static_cast<WPARAM>(b->id_), reinterpret_cast<LPARAM>(&info));
    // A new caption or a hidden button can shift the ones after it, so all bounds are read back.
    UpdateButtonBounds();
}

void TToolBar::UpdateButtonBounds() {
    // SetBounds can send messages that lead back here; the flag ends such a nested call at once.
    if (!HandleAllocated() || updatingBounds_) return;
    updatingBounds_ = true;
    for (TToolButton* b : buttons_) {
        // Looked up by id, since the native index changes with insertions and deletions. A button
        // the native bar doesn't know keeps its bounds.
        int i = static_cast<int>(SendMessage(handle_, TB_COMMANDTOINDEX, static_cast<WPARAM>(b->id_), 0));
        RECT r{};
        if (i >= 0 &&
            SendMessage(handle_, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)))
            b->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    updatingBounds_ = false;
}

// Lists the button, gives it an id and rebuilds the native bar. A button that is already listed is
// ignored, so a second call is harmless.
void TToolBar::InsertButton(TToolButton* b) {
    if (std::find(buttons_.begin(), buttons_.end(), b) != buttons_.end()) return;
    b->toolBar_ = this;
    // Ids count upwards and are not reused after a removal, so an id in a message cannot name a
    // button that came later.
    b->id_ = nextId_++;
    // A button goes after the buttons left of it.
    auto at =
        std::find_if(buttons_.begin(), buttons_.end(), [&](TToolButton* o) { return o->Left() > b->Left(); });
    // With buttons at 0, 23 and 46, a new one at 30 goes before the one at 46, and one at 23 goes
    // after its equal. While loading the positions are not consulted and reading order counts,
    // which GetChildren keeps.
    if (HasState(csLoading)) at = buttons_.end();
    buttons_.insert(at, b);
    RebuildButtons();
}

void TToolBar::RemoveButton(TToolButton* b) {
    auto it = std::find(buttons_.begin(), buttons_.end(), b);
    if (it == buttons_.end()) return;
    buttons_.erase(it);
    // Cleared before the native part, so the button no longer reaches this bar while its
    // neighbours are laid out again.
    b->toolBar_ = nullptr;
    if (HandleAllocated()) {
        // id_ is still set, so the native button can be found by it; deleting it moves the
        // following ones.
        int i = static_cast<int>(SendMessage(handle_, TB_COMMANDTOINDEX, static_cast<WPARAM>(b->id_), 0));
        if (i >= 0) SendMessage(handle_, TB_DELETEBUTTON, static_cast<WPARAM>(i), 0);
        UpdateButtonBounds();
    }
}

TToolButton* TToolBar::ButtonById(int id) const {
    for (TToolButton* b : buttons_)
        if (b->id_ == id) return b;
    // Null for an unknown id; the callers test for it.
    return nullptr;
}

void TToolBar::Loaded() {
    TWinControl::Loaded();
    // The buttons joined one by one while loading; this inserts them again with their final
    // properties.
    RebuildButtons();
}

void TToolBar::AdjustClientRect(RECT& rect) {
    TWinControl::AdjustClientRect(rect);
}

// Makes a setter that stores the value first, so that a window created later picks it up, and then
// refreshes an existing window by one of two ways.
#define FW_BAR_SETTER(Name, Type, field, recreate) \
    void TToolBar::Set##Name(Type v) {             \
        if (field == v) return;                    \
        field = v;                                 \
        if (!HandleAllocated()) return;            \
        if (recreate)                              \
            RecreateWnd();                         \
        else                                       \
            RebuildButtons();                      \
    }
// The true entries are read by CreateParams or CreateWnd and need a new window; the false ones are
// read by RebuildButtons.
FW_BAR_SETTER(ButtonWidth, int, buttonWidth_, false)
FW_BAR_SETTER(ButtonHeight, int, buttonHeight_, false)
FW_BAR_SETTER(Flat, bool, flat_, true)
FW_BAR_SETTER(ShowCaptions, bool, showCaptions_, false)
FW_BAR_SETTER(List, bool, list_, true)
FW_BAR_SETTER(Wrapable, bool, wrapable_, true)
FW_BAR_SETTER(Transparent, bool, transparent_, true)
FW_BAR_SETTER(Indent, int, indent_, true)
#undef FW_BAR_SETTER

namespace {
// Asks the window to measure and paint its frame again.
void FrameChanged(TWinControl* c) {
    if (c->HandleAllocated())
        SetWindowPos(c->Handle(), nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}
}  // namespace

void TToolBar::SetEdgeBorders(TEdgeBorders v) {
    edgeBorders_ = v;
    // Leads to WM_NCCALCSIZE, where Dispatch reserves room for the edges, and to WM_NCPAINT, where
    // they are drawn.
    FrameChanged(this);
}
void TToolBar::SetEdgeInner(TEdgeStyle v) {
    edgeInner_ = v;
    FrameChanged(this);
}
void TToolBar::SetEdgeOuter(TEdgeStyle v) {
    edgeOuter_ = v;
    FrameChanged(this);
}

// One pixel for each edge that is not esNone: raised inside and lowered outside gives 2. Dispatch
// reserves this width and PaintEdges fills it.
int TToolBar::EdgeWidth() const {
    return (edgeInner_ != esNone ? 1 : 0) + (edgeOuter_ != esNone ? 1 : 0);
}

void TToolBar::PaintEdges() {
    if (!HandleAllocated() || !EdgeWidth() || !edgeBorders_) return;
    // The window's own context covers the frame too, with its origin at the window's corner. A
    // window from (100, 200) to (250, 229) is therefore drawn as 0, 0, 150, 29.
    HDC dc = GetWindowDC(Handle());
    RECT wr;
    GetWindowRect(Handle(), &wr);
    RECT r{0, 0, wr.right - wr.left, wr.bottom - wr.top};
    UINT edge = (edgeOuter_ == esRaised    ? BDR_RAISEDOUTER
                 : edgeOuter_ == esLowered ? BDR_SUNKENOUTER
                                           : 0) |
                (edgeInner_ == esRaised    ? BDR_RAISEDINNER
                 : edgeInner_ == esLowered ? BDR_SUNKENINNER
                                           : 0);
    // EdgeBorders is a set in which the bit numbered by a TEdgeBorder value stands for that side.
    UINT sides = ((edgeBorders_ & (1u << ebLeft)) ? BF_LEFT : 0) |
                 ((edgeBorders_ & (1u << ebTop)) ? BF_TOP : 0) |
                 ((edgeBorders_ & (1u << ebRight)) ? BF_RIGHT : 0) |
                 ((edgeBorders_ & (1u << ebBottom)) ? BF_BOTTOM : 0);
    DrawEdge(dc, &r, edge, sides);
    ReleaseDC(Handle(), dc);
}

// Shared by the three image properties: slot refers to the field itself and msg is the native
// message for it. The old list lets go of the bar before the new one takes hold.
void TToolBar::SetImageList(UINT msg, TCustomImageList*& slot, TCustomImageList* value) {
    if (slot == value) return;
    if (slot) {
        slot->UnRegisterChanges(imageLink_.get());
        slot->RemoveFreeNotification(this);
    }
    slot = value;
    if (slot) {
        slot->RegisterChanges(imageLink_.get());
        slot->FreeNotification(this);
    }
    if (HandleAllocated()) {
        SendMessage(Handle(), msg, 0, reinterpret_cast<LPARAM>(slot ? slot->Handle() : nullptr));
        // The image size is sent during a rebuild, so another list may change the layout of the
        // buttons.
        RebuildButtons();
    }
}
void TToolBar::SetImages(TCustomImageList* v) {
    SetImageList(TB_SETIMAGELIST, images_, v);
}
void TToolBar::SetDisabledImages(TCustomImageList* v) {
    SetImageList(TB_SETDISABLEDIMAGELIST, disabledImages_, v);
}
void TToolBar::SetHotImages(TCustomImageList* v) {
    SetImageList(TB_SETHOTIMAGELIST, hotImages_, v);
}

void TToolBar::ImageListChange(TObject*) {
    if (!HandleAllocated()) return;
    SendMessage(Handle(), TB_SETIMAGELIST, 0,
                reinterpret_cast<LPARAM>(images_ ? images_->Handle() : nullptr));
    Invalidate();
}

void TToolBar::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation != opRemove) return;
    // A list being freed is let go of without calling it.
    struct Slot {
        TCustomImageList*& list;
        UINT msg;
    } slots[] = {{images_, TB_SETIMAGELIST},
                 {disabledImages_, TB_SETDISABLEDIMAGELIST},
                 {hotImages_, TB_SETHOTIMAGELIST}};
    // Goes on after a match, because the same list may serve as normal, disabled and hot images at
    // once.
    for (Slot& s : slots) {
        if (component != s.list) continue;
        s.list = nullptr;
        imageLink_->SetSender(nullptr);
        if (HandleAllocated()) SendMessage(Handle(), s.msg, 0, 0);
    }
}

void TToolBar::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
    // The buttons come first and in bar order, which InsertButton relies on when a form is loaded;
    // other child controls follow.
    for (TToolButton* b : buttons_) proc(b);
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (!dynamic_cast<TToolButton*>(c)) proc(c);
    }
}

// Turns the native drawing stages into the two events and answers with flags. The answer to one
// stage decides which later stages are sent, so a missing flag silences an event.
LRESULT TToolBar::CustomDraw(NMTBCUSTOMDRAW* cd) {
    DWORD stage = cd->nmcd.dwDrawStage;
    if (stage == CDDS_PREERASE || stage == CDDS_PREPAINT || stage == CDDS_POSTPAINT) {
        // With a handler for buttons but none for the bar, the prepaint answer must still ask for
        // the item stages.
        if (!OnAdvancedCustomDraw)
            return stage == CDDS_PREPAINT && OnAdvancedCustomDrawButton ? CDRF_NOTIFYITEMDRAW
                                                                        : CDRF_DODEFAULT;
        TCustomDrawStage s = stage == CDDS_PREERASE   ? cdPreErase
                             : stage == CDDS_PREPAINT ? cdPrePaint
                                                      : cdPostPaint;
        bool defaultDraw = true;
        // The context is valid for this notification, so the canvas gives it up right after the
        // handler.
        canvas_->SetHandle(cd->nmcd.hdc);
        canvas_->Font()->Assign(Font());
        OnAdvancedCustomDraw(this, cd->nmcd.rc, s, defaultDraw);
        canvas_->SetHandle(nullptr);
        if (!defaultDraw) return CDRF_SKIPDEFAULT;
        // The post-paint stage comes only on request, and the button stages only when somebody
        // handles them.
        if (stage == CDDS_PREPAINT)
            return CDRF_NOTIFYPOSTPAINT | (OnAdvancedCustomDrawButton ? CDRF_NOTIFYITEMDRAW : 0);
        return CDRF_DODEFAULT;
    }
    if (stage == CDDS_ITEMPREPAINT || stage == CDDS_ITEMPOSTPAINT) {
        TToolButton* b = ButtonById(static_cast<int>(cd->nmcd.dwItemSpec));
        // Separators and buttons already gone may have no match here; they are drawn natively.
        if (!b || !OnAdvancedCustomDrawButton) return CDRF_DODEFAULT;
        TTBCustomDrawFlags flags = 0;
        bool defaultDraw = true;
        canvas_->SetHandle(cd->nmcd.hdc);
        canvas_->Font()->Assign(Font());
        OnAdvancedCustomDrawButton(this, b, CustomDrawStateOf(cd->nmcd.uItemState),
                                   stage == CDDS_ITEMPREPAINT ? cdPrePaint : cdPostPaint, flags, defaultDraw);
        canvas_->SetHandle(nullptr);
        if (!defaultDraw) return CDRF_SKIPDEFAULT;
        // Asks for the item's post-paint stage, then translates the handler's flags one by one.
        LRESULT r = CDRF_NOTIFYPOSTPAINT;
        if (flags & tbNoEdges) r |= TBCDRF_NOEDGES;
        if (flags & tbHiliteHotTrack) r |= TBCDRF_HILITEHOTTRACK;
        if (flags & tbNoOffset) r |= TBCDRF_NOOFFSET;
        if (flags & tbNoMark) r |= TBCDRF_NOMARK;
        if (flags & tbNoEtchedEffect) r |= TBCDRF_NOETCHEDEFFECT;
        return r;
    }
    return CDRF_DODEFAULT;
}

void TToolBar::DropDown(TToolButton* b) {
    if (!b->dropdownMenu_) return;
    // The menu opens at the button's lower left corner: a button at (46, 2), 23 wide and 22 high,
    // gives (46, 24), which is then turned into screen coordinates.
    RECT r = b->BoundsRect();
    POINT p{r.left, r.bottom};
    win::ClientToScreen(Handle(), &p);
    b->dropdownMenu_->Popup(p.x, p.y);
    Perform(CN_DROPDOWNCLOSED, 0, 0);
}

void TToolBar::Dispatch(TMessage& m) {
    if (m.Msg == CN_NOTIFY && m.LParam) {
        auto* hdr = reinterpret_cast<NMHDR*>(m.LParam);
        if (hdr->code == NM_CUSTOMDRAW) {
            m.Result = CustomDraw(reinterpret_cast<NMTBCUSTOMDRAW*>(m.LParam));
            return;
        }
        if (hdr->code == TBN_DROPDOWN) {
            TToolButton* b = ButtonById(reinterpret_cast<NMTOOLBAR*>(m.LParam)->iItem);
            if (b) DropDown(b);
            // Says that the drop-down was handled, so the native bar does not treat it as an
            // ordinary press as well.
            m.Result = TBDDRET_DEFAULT;
            return;
        }
    }
    if (m.Msg == WM_NCCALCSIZE) {
        // The edges lie outside the client area, on the sides EdgeBorders names.
        TWinControl::Dispatch(m);
        // LParam points to a RECT or to a structure that begins with one, so the same cast serves
        // both. With an edge width of 2 on the top side, a client area 29 high becomes 27.
        if (m.LParam) {
            auto* r = reinterpret_cast<RECT*>(m.LParam);
            int e = EdgeWidth();
            if (edgeBorders_ & (1u << ebLeft)) r->left += e;
            if (edgeBorders_ & (1u << ebTop)) r->top += e;
            if (edgeBorders_ & (1u << ebRight)) r->right -= e;
            if (edgeBorders_ & (1u << ebBottom)) r->bottom -= e;
        }
        return;
    }
    if (m.Msg == WM_NCPAINT) {
        TWinControl::Dispatch(m);
        PaintEdges();
        return;
    }
    if (m.Msg == WM_LBUTTONUP) {
        // The window ends its own button press first: taking the mouse capture away before it sees
        // the release would cancel the press.
        const bool clicked = (controlState_ & csClicked) != 0;
        // Remembered above and cleared before the release is passed on, because a handler run by
        // it may look at or change the state of the control.
        controlState_ &= ~(csClicked | csLButtonDown);
        // The release clicks the button, and its OnClick may free the tool bar.
        if (!Survives(this, [&] { DefaultHandler(m); })) return;
        // Pressed and released on the bar beside its buttons: a click of the bar's own (a button's
        // click is the button's). OnClick may free the tool bar.
        POINT at{m.XPos(), m.YPos()};
        // The release must lie within the bar, since a captured mouse can let go outside it. A
        // negative TB_HITTEST result means that no button was hit.
        if (clicked && at.x >= 0 && at.y >= 0 && at.x < width_ && at.y < height_ &&
            SendMessage(Handle(), TB_HITTEST, 0, reinterpret_cast<LPARAM>(&at)) < 0 &&
            !Survives(this, [&] { Click(); }))
            return;
        // Reached when the bar has survived both handlers; otherwise its members could not be
        // touched here.
        MouseUp(mbLeft, KeysToShiftState(m.WParam), m.XPos(), m.YPos());
        return;
    }
    if (m.Msg == CN_COMMAND) {
        // The low word holds the id that InsertButton gave the button.
        TToolButton* b = ButtonById(LOWORD(static_cast<DWORD>(m.WParam)));
        if (b) {
            if (b->style_ == tbsCheck && HandleAllocated()) {
                // The native button has already toggled itself, so its state is read back rather
                // than computed from down_.
                bool checked =
                    SendMessage(Handle(), TB_ISBUTTONCHECKED, static_cast<WPARAM>(b->id_), 0) == TRUE;
                if (b->grouped_ && !checked && !b->allowAllUp_) checked = true;
                // Comes before Click, so an OnClick handler sees the new Down. Nothing of the bar
                // or the button is used after Click, as the handler may free them.
                b->SetDown(checked);
            }
            b->Click();
        }
        m.Result = 0;
        return;
    }
    TWinControl::Dispatch(m);
    // A wrapping bar moves its buttons when its size changes, so their bounds are read once the
    // native control has handled the message.
    if (m.Msg == WM_SIZE || m.Msg == WM_WINDOWPOSCHANGED) UpdateButtonBounds();
}

void TToolBar::Publish(TPublisher<TToolBar>& p) {
    p.Int("ButtonWidth", &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth).SetDefault(23);
    p.Int("ButtonHeight", &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight).SetDefault(22);
    p.Bool("Flat", &TToolBar::Flat, &TToolBar::SetFlat).SetDefault(0);
    p.Bool("ShowCaptions", &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions).SetDefault(0);
    p.Bool("List", &TToolBar::List, &TToolBar::SetList).SetDefault(0);
    p.Bool("Wrapable", &TToolBar::Wrapable, &TToolBar::SetWrapable).SetDefault(1);
    p.Bool("Transparent", &TToolBar::Transparent, &TToolBar::SetTransparent).SetDefault(0);
    p.Int("Indent", &TToolBar::Indent, &TToolBar::SetIndent).SetDefault(0);
    p.Set("EdgeBorders", {"ebLeft", "ebTop", "ebRight", "ebBottom"}, &TToolBar::EdgeBorders,
          &TToolBar::SetEdgeBorders);
    p.Enum("EdgeInner", {"esNone", "esRaised", "esLowered"}, &TToolBar::EdgeInner, &TToolBar::SetEdgeInner)
        .SetDefault(esRaised);
    p.Enum("EdgeOuter", {"esNone", "esRaised", "esLowered"}, &TToolBar::EdgeOuter, &TToolBar::SetEdgeOuter)
        .SetDefault(esLowered);
    p.Object<TCustomImageList>("Images", &TToolBar::Images, &TToolBar::SetImages);
    p.Object<TCustomImageList>("DisabledImages", &TToolBar::DisabledImages, &TToolBar::SetDisabledImages);
    p.Object<TCustomImageList>("HotImages", &TToolBar::HotImages, &TToolBar::SetHotImages);
    p.Event<void(TToolBar*, const RECT&, TCustomDrawStage, bool&)>(
        "OnAdvancedCustomDraw", &TToolBar::OnAdvancedCustomDraw, &TToolBar::OnAdvancedCustomDraw);
    p.Event<void(TToolBar*, TToolButton*, TCustomDrawState, TCustomDrawStage, TTBCustomDrawFlags&, bool&)>(
        "OnAdvancedCustomDrawButton", &TToolBar::OnAdvancedCustomDrawButton,
        &TToolBar::OnAdvancedCustomDrawButton);
}

// ---- TTrackBar --------------------------------------------------------------------------------------------

TTrackBar::TTrackBar(TComponent* owner) : TWinControl(owner) {
    RegisterStandardControls();  // the window classes, on first use
    SetBounds(left_, top_, 150, 45);
    tabStop_ = true;
}

void TTrackBar::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    CreateSubClass(p, TRACKBAR_CLASS);
    if (orientation_ == trVertical) p.Style |= TBS_VERT;
    if (tickMarks_ == tmTopLeft) p.Style |= TBS_TOP;
    if (tickMarks_ == tmBoth) p.Style |= TBS_BOTH;
    if (tickStyle_ == tsNone) p.Style |= TBS_NOTICKS;
    if (tickStyle_ == tsAuto) p.Style |= TBS_AUTOTICKS;
    if (!sliderVisible_) p.Style |= TBS_NOTHUMB;
    // Lets the control show the range from SelStart to SelEnd.
    p.Style |= TBS_ENABLESELRANGE;
}

void TTrackBar::CreateWnd() {
    TWinControl::CreateWnd();
    // The range goes first, since the control forces selection and position into the range it
    // knows at that moment. The last message asks for the redraw that the earlier ones put off.
    SendMessage(handle_, TBM_SETRANGEMIN, FALSE, min_);
    SendMessage(handle_, TBM_SETRANGEMAX, FALSE, max_);
    SendMessage(handle_, TBM_SETTICFREQ, static_cast<WPARAM>(frequency_), 0);
    SendMessage(handle_, TBM_SETLINESIZE, 0, lineSize_);
    SendMessage(handle_, TBM_SETPAGESIZE, 0, pageSize_);
    SendMessage(handle_, TBM_SETSELSTART, FALSE, selStart_);
    SendMessage(handle_, TBM_SETSELEND, FALSE, selEnd_);
    SendMessage(handle_, TBM_SETPOS, TRUE, position_);
}

// For settings that are window styles; without a window, CreateParams reads the fields later.
void TTrackBar::Recreate() {
    if (HandleAllocated()) RecreateWnd();
}

int TTrackBar::Position() const {
    // The native control knows best: while the user drags, position_ lags behind until the scroll
    // message reaches Dispatch.
    if (handle_) return static_cast<int>(SendMessage(handle_, TBM_GETPOS, 0, 0));
    return position_;
}

void TTrackBar::SetPosition(int v) {
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    v = std::clamp(v, min_, std::max(min_, max_));
    if (v == Position()) return;
    // Updated before Changed runs, so the handler reads the new position and a later scroll
    // message with the same value raises no second OnChange.
    position_ = v;
    if (HandleAllocated()) SendMessage(Handle(), TBM_SETPOS, TRUE, v);
    Changed();
}

void TTrackBar::SetMin(int v) {
    min_ = v;
    // Keeps the range valid: a new minimum of 20 with a maximum of 10 raises the maximum to 20.
    if (max_ < min_) max_ = min_;
    if (HandleAllocated()) SendMessage(Handle(), TBM_SETRANGEMIN, TRUE, v);
    position_ = std::clamp(position_, min_, max_);
}

void TTrackBar::SetMax(int v) {
    // A maximum below the minimum is raised to it: with Min 5, setting 3 gives 5. The stored
    // position then follows the range without an OnChange.
    max_ = std::max(v, min_);
    if (HandleAllocated()) SendMessage(Handle(), TBM_SETRANGEMAX, TRUE, max_);
    position_ = std::clamp(position_, min_, max_);
}

void TTrackBar::SetFrequency(int v) {
    frequency_ = v;
    if (HandleAllocated()) SendMessage(Handle(), TBM_SETTICFREQ, static_cast<WPARAM>(v), 0);
}
void TTrackBar::SetLineSize(int v) {
    lineSize_ = v;
    if (HandleAllocated()) SendMessage(Handle(), TBM_SETLINESIZE, 0, v);
}
void TTrackBar::SetPageSize(int v) {
    pageSize_ = v;
    if (HandleAllocated()) SendMessage(Handle(), TBM_SETPAGESIZE, 0, v);
}
void TTrackBar::SetSelStart(int v) {
    selStart_ = v;
    if (HandleAllocated()) SendMessage(Handle(), TBM_SETSELSTART, TRUE, v);
}
void TTrackBar::SetSelEnd(int v) {
    selEnd_ = v;
    if (HandleAllocated()) SendMessage(Handle(), TBM_SETSELEND, TRUE, v);
}
void TTrackBar::SetTick(int value) {
    if (HandleAllocated()) SendMessage(Handle(), TBM_SETTIC, 0, value);
}

void TTrackBar::SetOrientation(TTrackBarOrientation v) {
    if (orientation_ == v) return;
    orientation_ = v;
    // Turns the bar by swapping its sides, so 150 by 45 becomes 45 by 150. While loading, the
    // bounds are left as they were read.
    if (!HasState(csLoading)) SetBounds(left_, top_, height_, width_);
    Recreate();
}
void TTrackBar::SetTickMarks(TTickMark v) {
    tickMarks_ = v;
    Recreate();
}
void TTrackBar::SetTickStyle(TTickStyle v) {
    tickStyle_ = v;
    Recreate();
}
void TTrackBar::SetSliderVisible(bool v) {
    sliderVisible_ = v;
    Recreate();
}

void TTrackBar::Changed() {
    OnChange(this);
}

void TTrackBar::Dispatch(TMessage& m) {
    if (m.Msg == CN_HSCROLL || m.Msg == CN_VSCROLL) {
        int now = Position();
        // One movement can send several scroll messages, the last often with an unchanged
        // position; comparing with position_ raises OnChange once per new value.
        if (now != position_) {
            position_ = now;
            Changed();
        }
        m.Result = 0;
        return;
    }
    TWinControl::Dispatch(m);
}

void TTrackBar::Publish(TPublisher<TTrackBar>& p) {
    p.Int("Min", &TTrackBar::Min, &TTrackBar::SetMin).SetDefault(0);
    p.Int("Max", &TTrackBar::Max, &TTrackBar::SetMax).SetDefault(10);
    p.Int("Position", &TTrackBar::Position, &TTrackBar::SetPosition).SetDefault(0);
    p.Int("Frequency", &TTrackBar::Frequency, &TTrackBar::SetFrequency).SetDefault(1);
    p.Int("LineSize", &TTrackBar::LineSize, &TTrackBar::SetLineSize).SetDefault(1);
    p.Int("PageSize", &TTrackBar::PageSize, &TTrackBar::SetPageSize).SetDefault(2);
    p.Int("SelStart", &TTrackBar::SelStart, &TTrackBar::SetSelStart).SetDefault(0);
    p.Int("SelEnd", &TTrackBar::SelEnd, &TTrackBar::SetSelEnd).SetDefault(0);
    p.Enum("Orientation", {"trHorizontal", "trVertical"}, &TTrackBar::Orientation, &TTrackBar::SetOrientation)
        .SetDefault(trHorizontal);
    p.Enum("TickMarks", {"tmBottomRight", "tmTopLeft", "tmBoth"}, &TTrackBar::TickMarks,
           &TTrackBar::SetTickMarks)
        .SetDefault(tmBottomRight);
    p.Enum("TickStyle", {"tsNone", "tsAuto", "tsManual"}, &TTrackBar::TickStyle, &TTrackBar::SetTickStyle)
        .SetDefault(tsAuto);
    p.Bool("SliderVisible", &TTrackBar::SliderVisible, &TTrackBar::SetSliderVisible).SetDefault(1);
    p.Event<void(TObject*)>("OnChange", &TTrackBar::OnChange, &TTrackBar::OnChange);
}

}  // namespace fw
