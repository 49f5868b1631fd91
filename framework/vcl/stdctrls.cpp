/*
 * Wraps the platform's button, static, edit, list box and combo box windows as controls, and draws
 * labels and group boxes itself. Settings are kept in fields, so they can be made before a window
 * exists; CreateParams turns them into window styles and CreateWnd sends the rest by message once
 * there is a handle. Later changes go out as messages or, for style bits, through
 * SetCreationSetting. The window's notifications come back to Dispatch as CN_ messages and become
 * clicks, change events and colours. List and combo boxes keep their strings in TControlItems,
 * which mirrors edits into the window.
 */
#include "framework/vcl/stdctrls.h"

#include "framework/vcl/actnlist.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/comctrls.h"
#include "framework/vcl/graphic_controls.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/panels.h"
#include "framework/vcl/radiogroup.h"
#include "framework/vcl/splitter.h"

#include <algorithm>
#include <cstring>

#include "framework/rtl/free_watch.h"
#include "platform/controls/button.h"
#include "platform/controls/combobox.h"
#include "platform/controls/commctrl.h"
#include "platform/controls/edit.h"
#include "platform/controls/listbox.h"
#include "platform/controls/static.h"
#include "platform/sys/utf8.h"

namespace fw {

using namespace win;

namespace {

// The controls of this unit need the system classes.
void EnsureClasses() {
    // Called from the constructors of the windowed controls here, so the classes are known before
    // a window of them is created.
    RegisterStandardControls();
}

}  // namespace

// ---- TControlItems ---------------------------------------------------------------------------------

void TControlItems::Check(int index, bool allowEnd) const {
    // An index equal to Count() is valid for an insertion alone, where it means the end. Callers
    // index items_ straight after this check, so they rely on Error not returning.
    if (index < 0 || index > Count() || (!allowEnd && index == Count()))
        Error("List index out of bounds (%d)", index);
}

HWND TControlItems::Window() const {
    // Null while there is no window. Edits then change just items_, and PushToWindow sends the
    // whole list once the window is created.
    return control_ && control_->HandleAllocated() ? control_->Handle() : nullptr;
}

std::string TControlItems::Get(int index) const {
    Check(index, false);
    return items_[static_cast<std::size_t>(index)].first;
}

void TControlItems::Put(int index, const std::string& s) {
    Check(index, false);
    TObject* obj = items_[static_cast<std::size_t>(index)].second;
    if (sorted_) {
        // In a sorted list the new text may belong elsewhere, so the entry is taken out and added
        // again with its object. The index can change, and OnChanged runs twice, once for the
        // removal and once for the insertion.
        Delete(index);
        AddObject(s, obj);
        return;
    }
    items_[static_cast<std::size_t>(index)].first = s;
    if (HWND h = Window()) {
        // List and combo boxes have no message that replaces a row's text, so the row is deleted
        // and inserted again at the same index.
        SendMessage(h, deleteMsg_, static_cast<WPARAM>(index), 0);
        SendMessage(h, insertMsg_, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.c_str()));
    }
    if (OnChanged) OnChanged();
}

TObject* TControlItems::GetObject(int index) const {
    Check(index, false);
    return items_[static_cast<std::size_t>(index)].second;
}

void TControlItems::PutObject(int index, TObject* object) {
    Check(index, false);
    // Objects live in items_ alone. The window gets the strings but not the objects, so there is
    // nothing to send here.
    items_[static_cast<std::size_t>(index)].second = object;
}

void TControlItems::Insert(int index, const std::string& s) {
    InsertObject(index, s, nullptr);
}

void TControlItems::InsertObject(int index, const std::string& s, TObject* object) {
    Check(index, true);
    // Add, AddObject and Insert all end up here. The position is taken as given, without a look at
    // sorted_; AddObject is the one that searches for the sorted place. The list changes first,
    // then the window, then OnChanged runs, so a handler finds both in step.
    items_.insert(items_.begin() + index, {s, object});
    if (HWND h = Window())
        SendMessage(h, insertMsg_, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.c_str()));
    if (OnChanged) OnChanged();
}

int TControlItems::Add(const std::string& s) {
    return AddObject(s, nullptr);
}

int TControlItems::AddObject(const std::string& s, TObject* object) {
    int index = Count();
    if (sorted_) {
        index = 0;
        // Steps past entries that compare equal, so a duplicate goes after those already there:
        // adding b to a, b, c gives index 2. This matches the stable sort in SetSorted.
        while (index < Count() && AnsiCompareText(items_[static_cast<std::size_t>(index)].first, s) <= 0)
            ++index;
    }
    InsertObject(index, s, object);
    return index;
}

void TControlItems::Delete(int index) {
    Check(index, false);
    items_.erase(items_.begin() + index);
    if (HWND h = Window()) SendMessage(h, deleteMsg_, static_cast<WPARAM>(index), 0);
    if (OnChanged) OnChanged();
}

void TControlItems::Clear() {
    items_.clear();
    if (HWND h = Window()) SendMessage(h, resetMsg_, 0, 0);
    if (OnChanged) OnChanged();
}

void TControlItems::SetSorted(bool value) {
    if (sorted_ == value) return;
    sorted_ = value;
    // Switching sorting off leaves the present order as it is.
    if (!sorted_) return;
    std::stable_sort(items_.begin(), items_.end(),
                     [](const auto& a, const auto& b) { return AnsiCompareText(a.first, b.first) < 0; });
    // Any row may have moved, so the window's list is rebuilt as a whole.
    PushToWindow();
    if (OnChanged) OnChanged();
}

void TControlItems::PushToWindow() {
    HWND h = Window();
    if (!h) return;
    // Emptying the window's list first also drops its selection. The rows then go in with explicit
    // indexes, so they stand in the order of items_.
    SendMessage(h, resetMsg_, 0, 0);
    for (std::size_t i = 0; i < items_.size(); ++i)
        SendMessage(h, insertMsg_, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(items_[i].first.c_str()));
}

// ---- Buttons ----------------------------------------------------------------------------------------

std::unique_ptr<TControlActionLink> TButtonControl::CreateActionLink() {
    return std::make_unique<TButtonActionLink>(this);
}

void TButtonControl::ActionChange(TObject* sender, bool checkDefaults) {
    TWinControl::ActionChange(sender, checkDefaults);
    auto* a = dynamic_cast<TCustomAction*>(sender);
    if (!a) return;
    if (auto* cb = dynamic_cast<TCustomCheckBox*>(this)) {
        // With checkDefaults set, a box that is already checked keeps its mark and an unchecked
        // one takes the action's state. Without it the action's state is taken in either case.
        if (!checkDefaults || !cb->Checked()) cb->SetChecked(a->Checked());
    } else if (auto* rb = dynamic_cast<TRadioButton*>(this)) {
        if (!checkDefaults || !rb->Checked()) rb->SetChecked(a->Checked());
    }
}

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) {
    EnsureClasses();
    tabStop_ = true;
    controlStyle_ = csSetCaption | csDoubleClicks;
}

void TButtonControl::Dispatch(TMessage& m) {
    // The notification code is in the high word of WParam. ButtonClicked is the step that check
    // boxes and radio buttons define for themselves, to change their state instead of just
    // clicking.
    if (m.Msg == CN_COMMAND && HIWORD(static_cast<DWORD>(m.WParam)) == BN_CLICKED) {
        ButtonClicked();
        m.Result = 0;
        return;
    }
    // Result 1 tells the sender that the accelerator key has been used.
    if (m.Msg == CM_DIALOGCHAR && IsAccel(static_cast<unsigned>(m.WParam), Caption()) && CanFocus()) {
        AccelPressed();
        m.Result = 1;
        return;
    }
    if (m.Msg == CN_CTLCOLORSTATIC || m.Msg == CN_CTLCOLORBTN) {
        HDC dc = reinterpret_cast<HDC>(m.WParam);
        SetTextColor(dc, ColorToRGB(font_->Color()));
        SetBkColor(dc, ColorToRGB(color_));
        // The system paints the background with the returned brush after this method has ended, so
        // it has to be the control's own brush_ and not a local one.
        brush_->SetColor(color_);
        m.Result = reinterpret_cast<LRESULT>(brush_->Handle());
        return;
    }
    TWinControl::Dispatch(m);
}

void TButtonControl::AccelPressed() {
    SetFocus();
    // OnEnter may have sent the focus elsewhere.
    if (Focused()) ButtonClicked();
}

TButton::TButton(TComponent* owner) : TButtonControl(owner) {
    SetBounds(left_, top_, 75, 25);
    color_ = clBtnFace;
}

void TButton::SetDefault(bool value) {
    if (default_ == value) return;
    default_ = value;
    // Without a window there is no style to change; CreateParams reads default_ when one is
    // created.
    if (!HandleAllocated()) return;
    // A focused button stays the active one; otherwise the Default button is.
    TCustomForm* form = fw::GetParentForm(this);
    TWinControl* active = form != nullptr ? form->ActiveControl() : nullptr;
    // While some TButton is the active control, that button alone carries the default look. A
    // button made Default meanwhile gets it when the focus moves to something other than a button,
    // through CM_FOCUSCHANGED.
    if (active != nullptr && active->InheritsFrom(TButton::StaticClass()))
        SetButtonStyle(active == this);
    else
        SetButtonStyle(value);
}

void TButton::CreateParams(TCreateParams& p) {
    TButtonControl::CreateParams(p);
    CreateSubClass(p, kButtonClass);
    p.Style |= default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TButton::Click() {
    // The result goes to the form first, so OnClick can still change or clear it.
    if (modalResult_ != mrNone)
        if (TCustomForm* form = fw::GetParentForm(this)) form->SetModalResult(modalResult_);
    TButtonControl::Click();
}

// Enter presses the focused button; with focus on anything but a button it presses the default
// button of the form.
bool TButton::ActiveForEnter() const {
    if (Focused()) return true;
    if (!default_) return false;
    TCustomForm* form = fw::GetParentForm(const_cast<TButton*>(this));
    TWinControl* focused = form != nullptr ? form->ActiveControl() : nullptr;
    return focused == nullptr || !focused->InheritsFrom(TButton::StaticClass());
}

void TButton::SetButtonStyle(bool ADefault) {
    if (!HandleAllocated()) return;
    const DWORD style = ADefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    // The button type sits in the bits under BS_TYPEMASK. Comparing them first avoids a needless
    // repaint, as the TRUE in the message asks for a redraw.
    if ((static_cast<DWORD>(GetWindowLongPtr(Handle(), GWL_STYLE)) & BS_TYPEMASK) != style)
        SendMessage(Handle(), BM_SETSTYLE, style, TRUE);
}

void TButton::Dispatch(TMessage& m) {
    if (m.Msg == CM_FOCUSCHANGED) {
        auto* focused = reinterpret_cast<TWinControl*>(m.LParam);
        const bool toButton = focused != nullptr && focused->InheritsFrom(TButton::StaticClass());
        // LParam holds the control that now has the focus. If focus goes to a second button, that
        // one takes the default look and this one loses it; if it goes to an edit, the look
        // returns to the Default button. The message then goes on to the base class.
        SetButtonStyle(toButton ? focused == this : default_);
    }
    // Enter presses the active button (above), Esc the cancel button.
    if (m.Msg == CM_DIALOGKEY &&
        ((m.WParam == VK_RETURN && ActiveForEnter()) || (m.WParam == VK_ESCAPE && cancel_)) && Visible() &&
        Enabled()) {
        // After Click just the message is touched, not the button.
        Click();
        m.Result = 1;
        return;
    }
    TButtonControl::Dispatch(m);
}

void TButton::Publish(TPublisher<TButton>& p) {
    p.Bool("Default", &TButton::Default, &TButton::SetDefault).SetDefault(0);
    p.Bool("Cancel", &TButton::Cancel, &TButton::SetCancel).SetDefault(0);
    p.Int("ModalResult", &TButton::ModalResult, &TButton::SetModalResult).SetDefault(0);
}

TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TButtonControl(owner) {
    SetBounds(left_, top_, 97, 17);
    color_ = clBtnFace;
}

void TCustomCheckBox::CreateParams(TCreateParams& p) {
    TButtonControl::CreateParams(p);
    CreateSubClass(p, kButtonClass);
    // BS_3STATE is the type that does not change its own mark on a click. ButtonClicked picks the
    // next state and SetState sends it, so state_ remains the one source. The three-state type
    // also lets code set cbGrayed while AllowGrayed is off.
    p.Style |= BS_3STATE | (alignment_ == lrLeftJustify ? BS_LEFTTEXT : 0);
}

void TCustomCheckBox::CreateWnd() {
    TButtonControl::CreateWnd();
    // The state goes out as a plain number: cbUnchecked, cbChecked and cbGrayed are 0, 1 and 2, as
    // the window's own check values are.
    SendMessage(handle_, BM_SETCHECK, static_cast<WPARAM>(state_), 0);
}

void TCustomCheckBox::SetState(TCheckBoxState value) {
    if (state_ == value) return;
    state_ = value;
    if (HandleAllocated()) SendMessage(Handle(), BM_SETCHECK, static_cast<WPARAM>(value), 0);
    // A change made by code clicks just as the user's does, except while the control is being
    // loaded. Setting the present state again returns early and so raises nothing.
    if (!HasState(csLoading)) Click();
}

void TCustomCheckBox::ButtonClicked() {
    switch (state_) {
        // With AllowGrayed the cycle is unchecked, grayed, checked, unchecked. Without it the box
        // goes between unchecked and checked, and a gray state set by code leads to checked.
        case cbUnchecked:
            SetState(allowGrayed_ ? cbGrayed : cbChecked);
            break;
        case cbChecked:
            SetState(cbUnchecked);
            break;
        case cbGrayed:
            SetState(cbChecked);
            break;
    }
}

void TCustomCheckBox::SetAlignment(TLeftRight value) {
    SetCreationSetting(alignment_, value);
}

void TCustomCheckBox::Publish(TPublisher<TCustomCheckBox>& p) {
    // The published names begin with ta while the C++ values begin with lr, so renaming one side
    // does not change the other.
    p.Enum("Alignment", {"taLeftJustify", "taRightJustify"}, &TCustomCheckBox::Alignment,
           &TCustomCheckBox::SetAlignment)
        .SetDefault(lrRightJustify);
    p.Bool("AllowGrayed", &TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed).SetDefault(0);
    p.Bool("Checked", &TCustomCheckBox::Checked, &TCustomCheckBox::SetChecked).SetDefault(0);
    p.Enum("State", {"cbUnchecked", "cbChecked", "cbGrayed"}, &TCustomCheckBox::State,
           &TCustomCheckBox::SetState)
        .SetDefault(cbUnchecked);
}

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) {
    SetBounds(left_, top_, 113, 17);
    color_ = clBtnFace;
    // Of a group of radio buttons only the checked one is a tab stop (SetChecked keeps it so):
    // Tab enters the group at its choice, the arrow keys move inside it.
    tabStop_ = false;
}

void TRadioButton::CreateParams(TCreateParams& p) {
    TButtonControl::CreateParams(p);
    CreateSubClass(p, kButtonClass);
    // BS_RADIOBUTTON leaves the marks to the program: the window neither checks itself nor clears
    // its neighbours. SetChecked does both.
    p.Style |= BS_RADIOBUTTON | (alignment_ == lrLeftJustify ? BS_LEFTTEXT : 0);
}

void TRadioButton::CreateWnd() {
    TButtonControl::CreateWnd();
    SendMessage(handle_, BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TRadioButton::SetChecked(bool value) {
    if (checked_ == value) return;
    // Stored before the siblings are visited. When B is checked while A is, B is marked first,
    // then A is cleared through its own SetChecked(false), which stops at the test of value below
    // and raises no click.
    checked_ = value;
    SetTabStop(value);
    if (HandleAllocated()) SendMessage(Handle(), BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
    if (!value) return;
    if (parent_) {
        // A group is the set of radio buttons that are direct children of one parent. Those inside
        // a nested panel belong to another group.
        for (int i = 0; i < parent_->ControlCount(); ++i) {
            auto* other = dynamic_cast<TRadioButton*>(parent_->Controls(i));
            if (other && other != this) other->SetChecked(false);
        }
    }
    // Comes last, so an OnClick handler finds the rest of the group already cleared.
    if (!HasState(csLoading)) Click();
}

void TRadioButton::ButtonClicked() {
    // Clicking the button that is already chosen changes nothing and raises no Click.
    if (!checked_) SetChecked(true);
}

void TRadioButton::AccelPressed() {
    SetFocus();
    if (Focused() && !checked_) ButtonClicked();
}

void TRadioButton::Dispatch(TMessage& m) {
    const bool arrow = m.Msg == CN_KEYDOWN && (m.WParam == VK_LEFT || m.WParam == VK_RIGHT ||
                                               m.WParam == VK_UP || m.WParam == VK_DOWN);
    // The form is looked up for arrow keys alone, so a non-null form later also means that this
    // was an arrow key.
    TCustomForm* form = arrow ? fw::GetParentForm(this) : nullptr;
    TButtonControl::Dispatch(m);
    // A result of 0 means that nobody used the arrow key, so the focus has not been moved by it.
    if (form == nullptr || m.Result == 0) return;
    // The dialog keys moved the focus: as on the desktops users know, the arrow also chooses.
    auto* next = dynamic_cast<TRadioButton*>(form->ActiveControl());
    // The newly focused button is chosen through its own ButtonClicked, which also clears this one
    // and raises its Click. A control of another kind, or a button that is already checked, is
    // left alone.
    if (next != nullptr && next != this && next->Focused() && !next->checked_) next->ButtonClicked();
}

void TRadioButton::SetAlignment(TLeftRight value) {
    SetCreationSetting(alignment_, value);
}

void TRadioButton::Publish(TPublisher<TRadioButton>& p) {
    p.Enum("Alignment", {"taLeftJustify", "taRightJustify"}, &TRadioButton::Alignment,
           &TRadioButton::SetAlignment)
        .SetDefault(lrRightJustify);
    p.Bool("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked).SetDefault(0);
}

TGroupBox::TGroupBox(TComponent* owner) : TCustomControl(owner) {
    controlStyle_ = csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
    SetBounds(left_, top_, 185, 105);
    color_ = clBtnFace;
}

void TGroupBox::AdjustClientRect(RECT& rect) {
    TCustomControl::AdjustClientRect(rect);
    // Measured without the control's window, which may not exist yet, and without the screen.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font_->Handle());
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // The font must be out of the device context before the context is deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    // Keeps child controls below the caption and 2 pixels inside the frame. With a text height of
    // 13, a rectangle of 0, 0, 185, 105 becomes 2, 15, 183, 103.
    rect.top += static_cast<int>(tm.tmHeight);
    InflateRect(&rect, -2, -2);
}

void TGroupBox::Dispatch(TMessage& m) {
    if (m.Msg == CM_DIALOGCHAR && IsAccel(static_cast<unsigned>(m.WParam), Caption()) && CanFocus()) {
        // The chosen radio button of a group first, else the first control that takes the focus.
        std::vector<TWinControl*> list;
        GetTabOrderList(list);
        TWinControl* first = nullptr;
        for (TWinControl* c : list) {
            auto* radio = dynamic_cast<TRadioButton*>(c);
            if (radio != nullptr && radio->Checked() && radio->CanFocus()) {
                first = radio;
                break;
            }
        }
        if (first == nullptr) first = FindNextControl(nullptr, true, true, false);
        if (first != nullptr) first->SetFocus();
        // The key counts as used even when no control inside could take the focus.
        m.Result = 1;
        return;
    }
    if (m.Msg == CM_TEXTCHANGED) {
        Invalidate();
        Realign();
    }
    TCustomControl::Dispatch(m);
}

void TGroupBox::Paint() {
    TCanvas* c = Canvas();
    // The font must be set before the text is measured, since the place of the frame depends on
    // its height.
    c->Font()->Assign(font_.get());
    int th = c->TextHeight("0");
    // The frame starts at half the text height, so its top edge runs through the middle of the
    // caption: at height 13 it is drawn from 6.
    RECT r{0, th / 2, width_, height_};
    HDC dc = c->Handle();
    DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
    std::string text = Caption();
    if (!text.empty()) {
        c->Brush()->SetColor(color_);
        c->Brush()->SetStyle(bsSolid);
        int tw = c->TextWidth(text);
        // Clears the frame behind the caption with 2 pixels to spare on both sides. A text 40 wide
        // is drawn from 10 to 50 and the cleared part runs from 8 to 52.
        RECT tr{8, 0, 8 + tw + 4, th};
        c->FillRect(tr);
        SetBkMode(c->Handle(), TRANSPARENT);
        if (!enabled_) c->Font()->SetColor(clGrayText);
        c->TextOut(10, 0, text);
    }
}

// ---- TStaticText -----------------------------------------------------------------------------------

TStaticText::TStaticText(TComponent* owner) : TWinControl(owner) {
    EnsureClasses();
    SetBounds(left_, top_, 65, 17);
    color_ = clBtnFace;
}

void TStaticText::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    CreateSubClass(p, kStaticClass);
    // Without SS_NOTIFY a static window does not report clicks to its parent.
    p.Style |= SS_NOTIFY | (alignment_ == taCenter         ? SS_CENTER
                            : alignment_ == taRightJustify ? SS_RIGHT
                                                           : SS_LEFT);
    // Makes the window show & as a plain character instead of underlining the letter after it.
    if (!showAccelChar_) p.Style |= SS_NOPREFIX;
    if (borderStyle_ == sbsSingle) p.Style |= WS_BORDER;
    if (borderStyle_ == sbsSunken) p.ExStyle |= WS_EX_STATICEDGE;
}

void TStaticText::SetAlignment(TAlignment value) {
    SetCreationSetting(alignment_, value);
}

void TStaticText::SetBorderStyle(TStaticBorderStyle value) {
    SetCreationSetting(borderStyle_, value);
}

void TStaticText::SetShowAccelChar(bool value) {
    SetCreationSetting(showAccelChar_, value);
}

void TStaticText::Dispatch(TMessage& m) {
    if (m.Msg == CN_CTLCOLORSTATIC) {
        HDC dc = reinterpret_cast<HDC>(m.WParam);
        SetTextColor(dc, ColorToRGB(font_->Color()));
        SetBkColor(dc, ColorToRGB(color_));
        brush_->SetColor(color_);
        m.Result = reinterpret_cast<LRESULT>(brush_->Handle());
        return;
    }
    if (m.Msg == CN_COMMAND) {
        // The static's own notifications end here; they raise no event.
        m.Result = 0;
        return;
    }
    TWinControl::Dispatch(m);
}

void TStaticText::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    // The label does not own focusControl_, so the pointer is cleared when that control goes away.
    if (operation == opRemove && component == focusControl_) focusControl_ = nullptr;
}

void TStaticText::Publish(TPublisher<TStaticText>& p) {
    p.Enum("Alignment", {"taLeftJustify", "taRightJustify", "taCenter"}, &TStaticText::Alignment,
           &TStaticText::SetAlignment)
        .SetDefault(taLeftJustify);
    p.Enum("BorderStyle", {"sbsNone", "sbsSingle", "sbsSunken"}, &TStaticText::BorderStyle,
           &TStaticText::SetBorderStyle)
        .SetDefault(sbsNone);
    p.Bool("ShowAccelChar", &TStaticText::ShowAccelChar, &TStaticText::SetShowAccelChar).SetDefault(1);
    p.Object<TWinControl>("FocusControl", &TStaticText::FocusControl, &TStaticText::SetFocusControl);
}

// ---- TLabel ------------------------------------------------------------------------------------------

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
    controlStyle_ |= csOpaque | csReplicatable;
    SetBounds(left_, top_, 65, 17);
    autoSize_ = true;
    color_ = clBtnFace;
}

unsigned TCustomLabel::DrawFlags() const {
    // Paint and AdjustBounds both use these flags, so the text is measured in the way it is later
    // drawn. Wrapping and single line exclude each other.
    unsigned f = DT_EXPANDTABS;
    f |= alignment_ == taCenter ? DT_CENTER : alignment_ == taRightJustify ? DT_RIGHT : DT_LEFT;
    if (wordWrap_)
        f |= DT_WORDBREAK;
    else
        f |= DT_SINGLELINE;
    if (!showAccelChar_) f |= DT_NOPREFIX;
    return f;
}

void TCustomLabel::Paint() {
    TCanvas* c = Canvas();
    RECT r{0, 0, width_, height_};
    if (!transparent_) {
        c->Brush()->SetColor(color_);
        c->Brush()->SetStyle(bsSolid);
        c->FillRect(r);
    }
    // With a clear brush the text does not paint its own background, so a transparent label keeps
    // what lies behind it.
    c->Brush()->SetStyle(bsClear);
    c->Font()->Assign(font_.get());
    c->RequireHandle();  // the label's font, not whatever the parent's device context holds
    SetBkMode(c->Handle(), TRANSPARENT);
    unsigned flags = DrawFlags();
    // DrawText can centre vertically just a single line, so the whole block is measured and its
    // rectangle moved. With a label height of 60 and a text height of 20, tlCenter gives 20 to 40
    // and tlBottom 40 to 60.
    if (layout_ != tlTop) {
        // Measured on a copy, because DT_CALCRECT overwrites the rectangle it is given.
        RECT calc = r;
        DoDrawText(calc, flags | DT_CALCRECT);
        int h = calc.bottom - calc.top;
        r.top = layout_ == tlBottom ? height_ - h : (height_ - h) / 2;
        r.bottom = r.top + h;
    }
    DoDrawText(r, flags);
}

// One method both measures and draws: with DT_CALCRECT it just adjusts R and paints nothing.
// Overrides have to keep both uses, as AdjustBounds sizes the label by the first.
void TCustomLabel::DoDrawText(RECT& R, unsigned Flags) {
    HDC dc = Canvas()->Handle();
    std::string text = Caption();
    if (Flags & DT_CALCRECT) {
        // An empty caption (or a lone accelerator mark) still measures one line.
        if (text.empty() || (showAccelChar_ && text == "&")) text += " ";
        DrawText(dc, text.c_str(), -1, &R, Flags);
        return;
    }
    // A disabled label is drawn twice, in the highlight colour one pixel down and right and then
    // in gray on top, which looks engraved.
    if (!enabled_) {
        RECT r2 = R;
        OffsetRect(&r2, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_3DHIGHLIGHT));
        DrawText(dc, text.c_str(), -1, &r2, Flags);
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    } else {
        SetTextColor(dc, ColorToRGB(Canvas()->Font()->Color()));
    }
    DrawText(dc, text.c_str(), -1, &R, Flags);
}

void TCustomLabel::AdjustBounds() {
    // While loading, the caption, font and width may still change. Loaded calls this again when
    // they are final.
    if (!autoSize_ || HasState(csLoading)) return;
    // The label measures through its own DoDrawText, so a derived label that draws more than the
    // text (a shadow, a frame) gets room for it.
    TCanvas* c = Canvas();
    // The canvas borrows the screen's device context, so a label without a parent window can be
    // measured too. The earlier handle goes back before the borrowed one is released, or the
    // canvas would keep a dead handle.
    const HDC previous = c->HandleAllocated();
    HDC dc = GetDC(nullptr);
    c->SetHandle(dc);
    c->Font()->Assign(font_.get());
    // The width is the limit for wrapping. A single line needs none, since DT_CALCRECT widens the
    // rectangle to fit the text.
    RECT r{0, 0, wordWrap_ ? width_ : 0, 0};
    DoDrawText(r, DrawFlags() | DT_CALCRECT);
    c->SetHandle(previous);
    ReleaseDC(nullptr, dc);
    int w = r.right - r.left, h = r.bottom - r.top;
    // The aligned edge stays where it is. A label at 10 with width 65 and a text of 40 moves to 35
    // when right aligned and to 22 when centred.
    int x = left_;
    if (alignment_ == taRightJustify)
        x = left_ + width_ - w;
    else if (alignment_ == taCenter)
        x = left_ + (width_ - w) / 2;
    // A wrapped label keeps its place and width, so just its height follows the text.
    if (wordWrap_) x = left_, w = width_;
    SetBounds(x, top_, w, h);
}

void TCustomLabel::SetAutoSize(bool value) {
    TGraphicControl::SetAutoSize(value);
    // Switching AutoSize on fits the label at once; with it off AdjustBounds returns without doing
    // anything.
    AdjustBounds();
}

void TCustomLabel::Loaded() {
    TGraphicControl::Loaded();
    AdjustBounds();
}

void TCustomLabel::SetAlignment(TAlignment value) {
    if (alignment_ == value) return;
    alignment_ = value;
    Invalidate();
}
void TCustomLabel::SetLayout(TTextLayout value) {
    if (layout_ == value) return;
    layout_ = value;
    Invalidate();
}
void TCustomLabel::SetWordWrap(bool value) {
    if (wordWrap_ == value) return;
    wordWrap_ = value;
    // Wrapping changes which size the text needs, so the bounds are fitted again before the
    // repaint.
    AdjustBounds();
    Invalidate();
}
void TCustomLabel::SetTransparent(bool value) {
    if (transparent_ == value) return;
    transparent_ = value;
    // csOpaque states that the control covers its whole area. A transparent label does not, so the
    // flag has to follow this setting.
    if (value)
        controlStyle_ &= ~csOpaque;
    else
        controlStyle_ |= csOpaque;
    Invalidate();
}
void TCustomLabel::SetShowAccelChar(bool value) {
    if (showAccelChar_ == value) return;
    showAccelChar_ = value;
    Invalidate();
}

void TCustomLabel::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case CM_TEXTCHANGED:
        case CM_FONTCHANGED:
            // Both a new caption and a new font change the size of the text. The message still
            // goes on to the base class.
            Invalidate();
            AdjustBounds();
            break;
        case CM_DIALOGCHAR: {
            // Alt + the accelerator letter focuses the associated control.
            std::string text = Caption();
            // The letter after the first & is compared without regard to case, and just for ASCII
            // keys: a caption of Na&me answers to m and M. An & at the very end has no letter and
            // matches nothing.
            auto amp = text.find('&');
            if (showAccelChar_ && focusControl_ && enabled_ && amp != std::string::npos &&
                amp + 1 < text.size() && m.WParam < 0x80 &&
                std::tolower(static_cast<unsigned char>(text[amp + 1])) ==
                    std::tolower(static_cast<int>(m.WParam))) {
                // The key is used up even when the associated control cannot take the focus now.
                if (focusControl_->CanFocus()) focusControl_->SetFocus();
                m.Result = 1;
                return;
            }
            break;
        }
        default:
            break;
    }
    TGraphicControl::Dispatch(m);
}

void TCustomLabel::Notification(TComponent* component, TOperation operation) {
    TGraphicControl::Notification(component, operation);
    if (operation == opRemove && component == focusControl_) focusControl_ = nullptr;
}

void TCustomLabel::Publish(TPublisher<TCustomLabel>& p) {
    p.Enum("Alignment", {"taLeftJustify", "taRightJustify", "taCenter"}, &TCustomLabel::Alignment,
           &TCustomLabel::SetAlignment)
        .SetDefault(taLeftJustify);
    p.Enum("Layout", {"tlTop", "tlCenter", "tlBottom"}, &TCustomLabel::Layout, &TCustomLabel::SetLayout)
        .SetDefault(tlTop);
    p.Bool("WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap).SetDefault(0);
    p.Bool("Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent).SetDefault(0);
    p.Bool("ShowAccelChar", &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar).SetDefault(1);
    p.Bool("AutoSize", &TCustomLabel::AutoSize, [](TCustomLabel* l, std::int64_t v) {
         l->SetAutoSize(v != 0);
     }).SetDefault(1);
    p.Object<TWinControl>("FocusControl", &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl);
}

// ---- TCustomEdit ------------------------------------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
    EnsureClasses();
    SetBounds(left_, top_, 121, 21);
    tabStop_ = true;
    color_ = clWindow;
    // The edit has a colour of its own, the window colour, so it must not follow the parent's.
    parentColor_ = false;
    controlStyle_ = csClickEvents | csSetCaption | csDoubleClicks;
}

void TCustomEdit::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    CreateSubClass(p, kEditClass);
    // Long text scrolls by default. TMemo takes ES_AUTOHSCROLL out again when it wraps lines.
    p.Style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL;
    if (readOnly_) p.Style |= ES_READONLY;
    if (passwordChar_) p.Style |= ES_PASSWORD;
    if (!hideSelection_) p.Style |= ES_NOHIDESEL;
    if (charCase_ == ecUpperCase) p.Style |= ES_UPPERCASE;
    if (charCase_ == ecLowerCase) p.Style |= ES_LOWERCASE;
    if (borderStyle_ == bsSingle) {
        if (ctl3D_)
            p.ExStyle |= WS_EX_CLIENTEDGE;
        else
            p.Style |= WS_BORDER;
    }
}

void TCustomEdit::CreateWnd() {
    TWinControl::CreateWnd();
    // A limit of 0 gives the platform's largest length, so a MaxLength of 0 means no limit set by
    // the program.
    SendMessage(handle_, EM_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
    if (passwordChar_) SendMessage(handle_, EM_SETPASSWORDCHAR, static_cast<unsigned char>(passwordChar_), 0);
    // A new window starts as unmodified, so a flag set before it existed has to be passed on.
    if (modifiedNoHandle_) SendMessage(handle_, EM_SETMODIFY, TRUE, 0);
}

void TCustomEdit::SetMaxLength(int value) {
    maxLength_ = std::max(0, value);
    if (HandleAllocated()) SendMessage(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
}

void TCustomEdit::SetReadOnly(bool value) {
    readOnly_ = value;
    if (HandleAllocated()) SendMessage(Handle(), EM_SETREADONLY, value ? TRUE : FALSE, 0);
}

void TCustomEdit::SetPasswordChar(char value) {
    if (passwordChar_ == value) return;
    passwordChar_ = value;
    if (HandleAllocated()) {
        // The cast to unsigned char keeps a character above 127 from becoming a huge number
        // through its sign.
        SendMessage(Handle(), EM_SETPASSWORDCHAR, static_cast<unsigned char>(value), 0);
        Invalidate();
    }
}

void TCustomEdit::SetCharCase(TEditCharCase value) {
    SetCreationSetting(charCase_, value);
}

void TCustomEdit::SetBorderStyle(TBorderStyle value) {
    SetCreationSetting(borderStyle_, value);
}

void TCustomEdit::SetHideSelection(bool value) {
    SetCreationSetting(hideSelection_, value);
}

bool TCustomEdit::Modified() const {
    // Once there is a window it holds the real flag, since typing changes it there and not in
    // modifiedNoHandle_.
    if (handle_) return SendMessage(handle_, EM_GETMODIFY, 0, 0) != 0;
    return modifiedNoHandle_;
}

void TCustomEdit::SetModified(bool value) {
    modifiedNoHandle_ = value;
    if (handle_) SendMessage(handle_, EM_SETMODIFY, value ? TRUE : FALSE, 0);
}

int TCustomEdit::SelStart() {
    DWORD a = 0, b = 0;
    // Both ends come back through pointers, because the message's return value has just 16 bits
    // for each and fails in long texts.
    SendMessage(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    return static_cast<int>(a);
}

void TCustomEdit::SetSelStart(int value) {
    // Start and end are the same, so this also drops a selection and leaves just the caret.
    SendMessage(Handle(), EM_SETSEL, static_cast<WPARAM>(value), value);
}

int TCustomEdit::SelLength() {
    DWORD a = 0, b = 0;
    SendMessage(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    return static_cast<int>(b - a);
}

void TCustomEdit::SetSelLength(int value) {
    // The start is read first because the message sets both ends at once. With start 3 and value 4
    // the selection runs from 3 to 7.
    int start = SelStart();
    SendMessage(Handle(), EM_SETSEL, static_cast<WPARAM>(start), start + value);
    SendMessage(Handle(), EM_SCROLLCARET, 0, 0);
}

std::string TCustomEdit::SelText() {
    std::string text = GetText();
    int a = SelStart(), n = SelLength();
    // Positions count characters: map them to bytes.
    auto byteOf = [&text](int cp) {
        return cp <= 0 ? 0 : utf8::ByteOffset(text, static_cast<std::size_t>(cp));
    };
    // In the UTF-8 text añb the ñ takes two bytes. A selection of one character at position 2
    // therefore maps to bytes 3 and 4 and gives b.
    std::size_t b0 = byteOf(a), b1 = byteOf(a + n);
    return text.substr(b0, b1 - b0);
}

void TCustomEdit::SetSelText(const std::string& value) {
    // With nothing selected the text is inserted at the caret. The 0 means that the edit's undo
    // cannot take this replacement back.
    SendMessage(Handle(), EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(value.c_str()));
}

void TCustomEdit::SelectAll() {
    // An end of -1 stands for the end of the text, whatever its length.
    SendMessage(Handle(), EM_SETSEL, 0, -1);
}
void TCustomEdit::Clear() {
    SetText("");
}
void TCustomEdit::ClearSelection() {
    SendMessage(Handle(), WM_CLEAR, 0, 0);
}
void TCustomEdit::CopyToClipboard() {
    SendMessage(Handle(), WM_COPY, 0, 0);
}
void TCustomEdit::CutToClipboard() {
    SendMessage(Handle(), WM_CUT, 0, 0);
}
void TCustomEdit::PasteFromClipboard() {
    SendMessage(Handle(), WM_PASTE, 0, 0);
}
void TCustomEdit::Undo() {
    SendMessage(Handle(), WM_UNDO, 0, 0);
}
bool TCustomEdit::CanUndo() {
    return SendMessage(Handle(), EM_CANUNDO, 0, 0) != 0;
}

void TCustomEdit::Change() {
    OnChange(this);
}

void TCustomEdit::DoEnter() {
    // The style is read from the window, so a memo is left out even with AutoSelect on and keeps
    // its caret on entry. Selecting before the base call lets whatever that call does to the
    // selection stand.
    if (autoSelect_ && !(GetWindowLongPtr(Handle(), GWL_STYLE) & ES_MULTILINE)) SelectAll();
    TWinControl::DoEnter();
}

void TCustomEdit::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case CM_CTL3DCHANGED:
            // The border is a creation style: sunken edge with Ctl3D, a thin line without.
            if (borderStyle_ == bsSingle && HandleAllocated()) RecreateWnd();
            TWinControl::Dispatch(m);
            return;
        case CN_COMMAND:
            // Text set while the form is loading is not a change by the user, so OnChange stays
            // silent then.
            if (HIWORD(static_cast<DWORD>(m.WParam)) == EN_CHANGE && !HasState(csLoading)) Change();
            m.Result = 0;
            return;
        case CN_CTLCOLOREDIT:
        // A read-only or disabled edit asks for its colours with the static message, so both
        // messages get the same answer.
        case CN_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(m.WParam);
            SetTextColor(dc, ColorToRGB(font_->Color()));
            SetBkColor(dc, ColorToRGB(color_));
            brush_->SetColor(color_);
            m.Result = reinterpret_cast<LRESULT>(brush_->Handle());
            return;
        }
        case WM_ERASEBKGND:
            // Says that the background is already erased. The edit fills it with the brush
            // returned above when it paints, so erasing first would just flicker.
            m.Result = 1;
            return;
        default:
            break;
    }
    TWinControl::Dispatch(m);
}

void TCustomEdit::Publish(TPublisher<TCustomEdit>& p) {
    p.Int("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength).SetDefault(0);
    p.Bool("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly).SetDefault(0);
    p.Char("PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar).SetDefault(0);
    p.Enum("CharCase", {"ecNormal", "ecUpperCase", "ecLowerCase"}, &TCustomEdit::CharCase,
           &TCustomEdit::SetCharCase)
        .SetDefault(ecNormal);
    p.Bool("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect).SetDefault(1);
    p.Enum("BorderStyle", {"bsNone", "bsSingle"}, &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle)
        .SetDefault(bsSingle);
    p.Bool("HideSelection", &TCustomEdit::HideSelection, &TCustomEdit::SetHideSelection).SetDefault(1);
    p.Event<void(TObject*)>("OnChange", &TCustomEdit::OnChange, &TCustomEdit::OnChange);
}

// ---- TMemo -------------------------------------------------------------------------------------------

std::vector<std::string> TMemoStrings::Split() const {
    std::vector<std::string> lines;
    // The strings object holds no lines of its own: each call reads the memo's text anew. A lookup
    // by index in a loop therefore splits the whole text every time.
    std::string text = memo_->GetText();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t e = text.find_first_of("\r\n", start);
        if (e == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, e - start));
        // CR LF is skipped as one break. A break at the very end adds no empty line, while two in
        // a row do: a, LF, LF, b gives a, an empty line and b.
        start = e + ((text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

void TMemoStrings::Join(const std::vector<std::string>& lines) {
    std::string t;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        t += lines[i];
        // The last line gets a break as well, so Split returns the same list, including empty
        // lines at the end.
        t += "\r\n";
    }
    memo_->SetText(t);
}

int TMemoStrings::Count() const {
    // The lines of Split(), counted without building them: every line break ends a line (CR LF
    // counts once), and text after the last break is one more line.
    const std::string text = memo_->GetText();
    const char* p = text.data();
    const char* end = p + text.size();
    int count = 0;
    while (const void* hit = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
        ++count;
        p = static_cast<const char*>(hit) + 1;
    }
    // A second pass finds CR without LF, as the first one counted LF alone. For a CR LF b CR c the
    // passes give 1 and 1 and the unfinished last line adds 1, so 3. The test for the end comes
    // before the look at the next character.
    for (const char* c = text.data();
         (c = static_cast<const char*>(std::memchr(c, '\r', static_cast<std::size_t>(end - c)))) != nullptr;
         ++c)
        if (c + 1 == end || c[1] != '\n') ++count;  // a CR on its own
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') ++count;
    return count;
}

int TMemoStrings::Add(const std::string& s) {
    // Counted once and passed on as both index and count, so InsertAt takes the appending path
    // without reading the text a second time to count it.
    const int count = Count();
    InsertAt(count, count, s);
    return count;
}

std::string TMemoStrings::Get(int index) const {
    auto lines = Split();
    if (index < 0 || index >= static_cast<int>(lines.size())) Error("List index out of bounds (%d)", index);
    return lines[static_cast<std::size_t>(index)];
}

void TMemoStrings::Put(int index, const std::string& s) {
    auto lines = Split();
    if (index < 0 || index >= static_cast<int>(lines.size())) Error("List index out of bounds (%d)", index);
    // The whole text is written back by Join. A line break inside s turns the entry into several
    // lines at the next Split.
    lines[static_cast<std::size_t>(index)] = s;
    Join(lines);
}

void TMemoStrings::Insert(int index, const std::string& s) {
    InsertAt(index, Count(), s);
}

void TMemoStrings::InsertAt(int index, int count, const std::string& s) {
    if (index < 0 || index > count) Error("List index out of bounds (%d)", index);
    if (index == count && memo_->HandleAllocated()) {
        // Appending goes in at the end of the text and scrolls there; the edit lays out only the
        // new line, so a long log appends as fast as a short one.
        HWND h = memo_->Handle();
        const std::string text = memo_->GetText();
        std::string add;
        // An unfinished last line has to be ended first. After a alone, adding b sends CR LF b CR
        // LF, which gives the lines a and b and not one line ab.
        if (!text.empty() && text.back() != '\n' && text.back() != '\r') add.append("\r\n");
        add.append(s);
        add.append("\r\n");
        SendMessage(h, EM_SETSEL, 0x7FFFFFFF, 0x7FFFFFFF);  // the end, whatever its length
        SendMessage(h, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(add.c_str()));
        SendMessage(h, EM_SCROLLCARET, 0, 0);
        return;
    }
    // The slow path, for an insertion before the end or a memo without a window: the text is
    // split, changed and set again as a whole.
    auto lines = Split();
    lines.insert(lines.begin() + index, s);
    Join(lines);
}

void TMemoStrings::Delete(int index) {
    auto lines = Split();
    if (index < 0 || index >= static_cast<int>(lines.size())) Error("List index out of bounds (%d)", index);
    lines.erase(lines.begin() + index);
    Join(lines);
}

void TMemoStrings::Clear() {
    memo_->SetText("");
}

std::string TMemoStrings::Text() const {
    return memo_->GetText();
}

void TMemoStrings::SetText(const std::string& text) {
    // Any line break becomes CR LF, the memo's own.
    std::string t;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            t += "\r\n";
            // The LF of a CR LF pair is skipped, so the pair gives one break and not two.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (text[i] == '\n') {
            t += "\r\n";
        } else {
            t += text[i];
        }
    }
    memo_->SetText(t);
}

TMemo::TMemo(TComponent* owner) : TCustomEdit(owner), lines_(std::make_unique<TMemoStrings>(this)) {
    SetBounds(left_, top_, 185, 89);
    autoSelect_ = false;
}

void TMemo::CreateParams(TCreateParams& p) {
    TCustomEdit::CreateParams(p);
    p.Style |= ES_MULTILINE;
    // A multiline edit wraps exactly when it has no automatic horizontal scrolling. A horizontal
    // scroll bar keeps that style, so WordWrap has no effect with ssHorizontal or ssBoth.
    if (wordWrap_ && scrollBars_ != ssHorizontal && scrollBars_ != ssBoth) p.Style &= ~ES_AUTOHSCROLL;
    if (wantReturns_) p.Style |= ES_WANTRETURN;
    if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) p.Style |= WS_VSCROLL;
    if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) p.Style |= WS_HSCROLL;
    p.Style |= alignment_ == taCenter ? ES_CENTER : alignment_ == taRightJustify ? ES_RIGHT : ES_LEFT;
}

void TMemo::SetScrollBars(TScrollStyle value) {
    SetCreationSetting(scrollBars_, value);
}

void TMemo::SetWordWrap(bool value) {
    SetCreationSetting(wordWrap_, value);
}

void TMemo::SetAlignment(TAlignment value) {
    SetCreationSetting(alignment_, value);
}

void TMemo::Dispatch(TMessage& m) {
    if (m.Msg == WM_GETDLGCODE) {
        // The edit answers first; its flags are then adjusted. With WantTabs off, Tab stays with
        // the dialog and moves the focus.
        TCustomEdit::Dispatch(m);
        if (!wantTabs_)
            m.Result &= ~DLGC_WANTTAB;
        else
            m.Result |= DLGC_WANTTAB;
        // A multiline edit claims all keys. Dropping that claim lets Enter reach the form, where
        // the default button can use it.
        if (!wantReturns_) m.Result &= ~DLGC_WANTALLKEYS;
        return;
    }
    TCustomEdit::Dispatch(m);
}

void TMemo::Publish(TPublisher<TMemo>& p) {
    p.Object<TStrings>("Lines", &TMemo::Lines, &TMemo::SetLines);
    p.Enum("ScrollBars", {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"}, &TMemo::ScrollBars,
           &TMemo::SetScrollBars)
        .SetDefault(ssNone);
    p.Bool("WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap).SetDefault(1);
    p.Bool("WantReturns", &TMemo::WantReturns, &TMemo::SetWantReturns).SetDefault(1);
    p.Bool("WantTabs", &TMemo::WantTabs, &TMemo::SetWantTabs).SetDefault(0);
    p.Enum("Alignment", {"taLeftJustify", "taRightJustify", "taCenter"}, &TMemo::Alignment,
           &TMemo::SetAlignment)
        .SetDefault(taLeftJustify);
}

// ---- TListBox ---------------------------------------------------------------------------------------

TCustomListBox::TCustomListBox(TComponent* owner)
    : TWinControl(owner),
      items_(std::make_unique<TControlItems>(this, LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT)) {
    EnsureClasses();
    SetBounds(left_, top_, 121, 97);
    tabStop_ = true;
    color_ = clWindow;
    parentColor_ = false;
    controlStyle_ = csSetCaption | csDoubleClicks;
}

TCustomListBox::~TCustomListBox() = default;

void TCustomListBox::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    CreateSubClass(p, kListBoxClass);
    // LBS_NOTIFY is what makes the window send the selection and double-click notifications that
    // Dispatch handles. LBS_NOINTEGRALHEIGHT keeps the height as set instead of rounding it to
    // whole rows.
    p.Style |= LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | WS_VSCROLL;
    if (multiSelect_) p.Style |= LBS_EXTENDEDSEL;
    if (borderStyle_ == bsSingle) p.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomListBox::CreateWnd() {
    TWinControl::CreateWnd();
    // The rows go in before the selection is restored, because an index cannot be selected in an
    // empty list.
    items_->PushToWindow();
    if (itemHeight_ > 0) SendMessage(handle_, LB_SETITEMHEIGHT, 0, itemHeight_);
    if (itemIndex_ >= 0) SendMessage(handle_, LB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
}

void TCustomListBox::DestroyWnd() {
    // Saved while the window still exists, so that a new one, made for a changed style for
    // instance, selects the same row in CreateWnd.
    if (handle_) itemIndex_ = static_cast<int>(SendMessage(handle_, LB_GETCURSEL, 0, 0));
    TWinControl::DestroyWnd();
}

int TCustomListBox::ItemIndex() {
    if (!HandleAllocated()) return itemIndex_;
    // With multiple selection several rows can be selected, so the row with the focus rectangle
    // counts as the current one.
    return static_cast<int>(SendMessage(Handle(), multiSelect_ ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0));
}

void TCustomListBox::SetItemIndex(int value) {
    // An index outside the list means no selection and is not an error.
    if (value < -1 || value >= items_->Count()) value = -1;
    itemIndex_ = value;
    if (!HandleAllocated()) return;
    if (multiSelect_)
        SendMessage(Handle(), LB_SETCARETINDEX, static_cast<WPARAM>(value), 0);
    else
        SendMessage(Handle(), LB_SETCURSEL, static_cast<WPARAM>(static_cast<INT_PTR>(value)), 0);
}

void TCustomListBox::SetMultiSelect(bool value) {
    SetCreationSetting(multiSelect_, value);
}

bool TCustomListBox::Selected(int index) {
    LRESULT r = SendMessage(Handle(), LB_GETSEL, static_cast<WPARAM>(index), 0);
    // The window answers a bad index with a negative value, which becomes an exception here.
    if (r < 0) throw EListError(Format("List index out of bounds (%d)", {index}));
    return r != 0;
}

void TCustomListBox::SetSelected(int index, bool value) {
    // Without multiple selection, switching a row off clears the selection just when that row is
    // the selected one. With row 2 selected, SetSelected(3, false) changes nothing.
    if (multiSelect_)
        SendMessage(Handle(), LB_SETSEL, value ? TRUE : FALSE, index);
    else if (value)
        SetItemIndex(index);
    else if (ItemIndex() == index)
        SetItemIndex(-1);
}

int TCustomListBox::SelCount() {
    // -1 tells the caller that the list has no multiple selection; it is not a count.
    return multiSelect_ ? static_cast<int>(SendMessage(Handle(), LB_GETSELCOUNT, 0, 0)) : -1;
}

void TCustomListBox::SetItemHeight(int value) {
    itemHeight_ = value;
    // A value of 0 is stored but not sent: the present window keeps its height, and a new one uses
    // its default, since CreateWnd skips 0 as well.
    if (HandleAllocated() && value > 0) SendMessage(Handle(), LB_SETITEMHEIGHT, 0, value);
}

int TCustomListBox::TopIndex() {
    return static_cast<int>(SendMessage(Handle(), LB_GETTOPINDEX, 0, 0));
}
void TCustomListBox::SetTopIndex(int value) {
    SendMessage(Handle(), LB_SETTOPINDEX, static_cast<WPARAM>(value), 0);
}

int TCustomListBox::ItemAtPos(POINT pos, bool existing) {
    LRESULT r = SendMessage(Handle(), LB_ITEMFROMPOINT, 0,
                            MAKELPARAM(static_cast<WORD>(pos.x), static_cast<WORD>(pos.y)));
    int i = LOWORD(static_cast<DWORD>(r));
    // A non-zero high word means that the point lies outside the list. The result is then -1, or
    // the position after the last row when the caller also accepts a place to insert at.
    if (HIWORD(static_cast<DWORD>(r))) return existing ? -1 : items_->Count();
    return i;
}

void TCustomListBox::SetBorderStyle(TBorderStyle value) {
    SetCreationSetting(borderStyle_, value);
}

void TCustomListBox::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case CN_COMMAND:
            switch (HIWORD(static_cast<DWORD>(m.WParam))) {
                case LBN_SELCHANGE:
                    // The field is brought up to date first, so it agrees with the window when the
                    // click handler runs.
                    itemIndex_ = ItemIndex();
                    Click();
                    break;
                case LBN_DBLCLK:
                    DblClick();
                    break;
                default:
                    break;
            }
            m.Result = 0;
            return;
        case CN_CTLCOLORLISTBOX: {
            HDC dc = reinterpret_cast<HDC>(m.WParam);
            SetTextColor(dc, ColorToRGB(font_->Color()));
            SetBkColor(dc, ColorToRGB(color_));
            brush_->SetColor(color_);
            m.Result = reinterpret_cast<LRESULT>(brush_->Handle());
            return;
        }
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
            // Clicks come from the selection notifications.
            controlState_ &= ~csClicked;
            break;
        default:
            break;
    }
    TWinControl::Dispatch(m);
}

void TCustomListBox::Publish(TPublisher<TCustomListBox>& p) {
    p.Object<TStrings>("Items", &TCustomListBox::Items, &TCustomListBox::SetItems);
    // ItemIndex() is not const, hence the cast in the getter. Stored returns false, so the
    // selected row is not written out with the form.
    p.Int(
         "ItemIndex", [](const TCustomListBox* l) { return const_cast<TCustomListBox*>(l)->ItemIndex(); },
         &TCustomListBox::SetItemIndex)
        .Stored = [](const TObject*) { return false; };
    p.Bool("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted).SetDefault(0);
    p.Bool("MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect).SetDefault(0);
    p.Int("ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight).SetDefault(0);
    p.Enum("BorderStyle", {"bsNone", "bsSingle"}, &TCustomListBox::BorderStyle,
           &TCustomListBox::SetBorderStyle)
        .SetDefault(bsSingle);
}

// ---- TComboBox --------------------------------------------------------------------------------------

TCustomComboBox::TCustomComboBox(TComponent* owner)
    : TWinControl(owner),
      items_(std::make_unique<TControlItems>(this, CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT)) {
    EnsureClasses();
    SetBounds(left_, top_, 145, 21);
    tabStop_ = true;
    color_ = clWindow;
    parentColor_ = false;
    controlStyle_ = csSetCaption | csDoubleClicks | csFixedHeight;
}

TCustomComboBox::~TCustomComboBox() {
    // The edit part's procedure captures this, so it has to be retired before the box is gone.
    // DestroyWnd clears editProc_, and then nothing is left to do here.
    if (editProc_) RetireWndProc(editProc_, editOld_);
}

void TCustomComboBox::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    CreateSubClass(p, kComboBoxClass);
    p.Style |= WS_VSCROLL | CBS_HASSTRINGS | CBS_AUTOHSCROLL;
    // Both owner-drawn styles build on the drop-down list, so they have no field to type in.
    switch (style_) {
        case csDropDown:
            p.Style |= CBS_DROPDOWN;
            break;
        case csSimple:
            p.Style |= CBS_SIMPLE;
            break;
        case csDropDownList:
            p.Style |= CBS_DROPDOWNLIST;
            break;
        case csOwnerDrawFixed:
            p.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED;
            break;
        case csOwnerDrawVariable:
            p.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE;
            break;
    }
}

LRESULT TCustomComboBox::EditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    TMessage m{msg, wp, lp, 0};
    // The box's handlers (OnMouseEnter as the pointer comes over the edit part) may free it.
    const TDispatchHold hold(this);
    try {
        // The edit part is the combo box's: its keys, its focus and the mouse over it.
        if (!InnerWindowMessage(h, m) && !hold.Freed()) EditWndProc(m);
    } catch (...) {
        // Exceptions must not leave a window procedure, as the platform code that called it cannot
        // pass them on.
        if (Application) Application->HandleException(this);
        return 0;
    }
    // m is a local copy, so the result can still be returned when a handler has freed the box.
    return m.Result;
}

void TCustomComboBox::EditWndProc(TMessage& m) {
    // Keys typed into the edit part reach the combo box's key events first.
    if (DoInnerKeyMsg(m)) return;
    // What the key events did not use goes to the edit's original procedure, which does the typing
    // and painting.
    m.Result = CallWindowProc(editOld_, edit_, m.Msg, m.WParam, m.LParam);
}

TCanvas* TCustomComboBox::Canvas() {
    if (!canvas_) {
        canvas_ = std::make_unique<TControlCanvas>();
        canvas_->SetControl(this);
    }
    return canvas_.get();
}

void TCustomComboBox::DrawItem(int index, const RECT& rect, TOwnerDrawState state) {
    // A handler replaces the built-in drawing completely, background included.
    if (OnDrawItem) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    TCanvas* c = Canvas();
    // Uses the brush that Dispatch has set, highlighted or plain. For an index outside the list,
    // such as -1 for an empty selection, just this background is drawn.
    c->FillRect(rect);
    if (index >= 0 && index < items_->Count()) {
        RECT r = rect;
        r.left += 2;
        std::string t = items_->Get(index);
        DrawText(c->Handle(), t.c_str(), static_cast<int>(t.size()), &r,
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

void TCustomComboBox::MeasureItem(int index, int& height) {
    OnMeasureItem(this, index, height);
}

void TCustomComboBox::SetItemHeight(int v) {
    itemHeight_ = v;
    // Just the fixed style takes one height for all rows. With the variable style the rows are
    // measured one by one through CN_MEASUREITEM.
    if (HandleAllocated() && style_ == csOwnerDrawFixed) SendMessage(Handle(), CB_SETITEMHEIGHT, 0, v);
}

void TCustomComboBox::CreateWnd() {
    // The text set before the window existed: the window takes it as its name, but filling the
    // list empties the edit field again, so it is put back afterwards.
    const std::string text = text_;
    TWinControl::CreateWnd();
    items_->PushToWindow();
    // The window needs at least one visible row, so smaller counts are raised to 1 here while the
    // field keeps the value given.
    SendMessage(handle_, CB_SETMINVISIBLE, static_cast<WPARAM>(std::max(1, dropDownCount_)), 0);
    if (style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable)
        SendMessage(handle_, CB_SETITEMHEIGHT, 0, itemHeight_);
    if (maxLength_) SendMessage(handle_, CB_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
    // Selecting a row also fills the edit field, so the saved text is set after it and wins in the
    // styles that can be edited.
    if (itemIndex_ >= 0) SendMessage(handle_, CB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
    if (!text.empty() && (style_ == csDropDown || style_ == csSimple)) SetWindowText(handle_, text.c_str());
    COMBOBOXINFO ci;
    edit_ = nullptr;
    // A style without an edit part reports the box itself here, and edit_ then stays null.
    if (GetComboBoxInfo(handle_, &ci) && ci.hwndItem != handle_) {
        edit_ = ci.hwndItem;
        if (editProc_) RetireWndProc(editProc_, editOld_);
        // The old procedure has to be read before the new one is set, since EditWndProc passes
        // messages on to it.
        editOld_ = GetWindowProc(edit_);
        editProc_ = MakeWndProc([this](HWND h, UINT m, WPARAM w, LPARAM l) { return EditProc(h, m, w, l); });
        SetWindowProc(edit_, editProc_);
    }
}

void TCustomComboBox::DestroyWnd() {
    if (handle_) {
        // Selection and text are kept while the window can still be asked. CreateWnd puts them
        // back when the box gets a new window.
        itemIndex_ = static_cast<int>(SendMessage(handle_, CB_GETCURSEL, 0, 0));
        text_ = GetWindowTextString(handle_);
    }
    // The old procedure goes back just if ours is still the one installed. If someone has put
    // another on top, replacing it would cut that one out.
    if (edit_ && IsWindow(edit_) && GetWindowProc(edit_) == editProc_) SetWindowProc(edit_, editOld_);
    if (editProc_) RetireWndProc(editProc_, editOld_);
    // Cleared after retiring, so neither the destructor nor the next CreateWnd retires the same
    // procedure again.
    editProc_ = WNDPROC();
    edit_ = nullptr;
    TWinControl::DestroyWnd();
}

std::string TCustomComboBox::GetText() const {
    if (handle_) return GetWindowTextString(handle_);
    // Without a window the styles that cannot be edited take their text from the selected row, so
    // an index outside the list gives an empty text.
    if (style_ != csDropDown && style_ != csSimple)
        return itemIndex_ >= 0 && itemIndex_ < items_->Count() ? items_->Get(itemIndex_) : std::string();
    return text_;
}

void TCustomComboBox::SetText(const std::string& value) {
    if (!handle_) {
        text_ = value;
        // In these styles the text can just be one of the rows. A text that is not found gives
        // index -1, and GetText then returns an empty string.
        if (style_ != csDropDown && style_ != csSimple) itemIndex_ = items_->IndexOf(value);
        return;
    }
    SetWindowText(handle_, value.c_str());
}

int TCustomComboBox::ItemIndex() {
    if (!HandleAllocated()) return itemIndex_;
    return static_cast<int>(SendMessage(Handle(), CB_GETCURSEL, 0, 0));
}

void TCustomComboBox::SetItemIndex(int value) {
    // Checked against the rows present now, so an index set before the list is filled becomes -1.
    if (value < -1 || value >= items_->Count()) value = -1;
    itemIndex_ = value;
    if (HandleAllocated())
        SendMessage(Handle(), CB_SETCURSEL, static_cast<WPARAM>(static_cast<INT_PTR>(value)), 0);
}

void TCustomComboBox::SetStyle(TComboBoxStyle value) {
    SetCreationSetting(style_, value);
}

void TCustomComboBox::SetDropDownCount(int value) {
    dropDownCount_ = value;
    if (HandleAllocated())
        SendMessage(Handle(), CB_SETMINVISIBLE, static_cast<WPARAM>(std::max(1, value)), 0);
}

void TCustomComboBox::SetMaxLength(int value) {
    maxLength_ = std::max(0, value);
    if (HandleAllocated()) SendMessage(Handle(), CB_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
}

bool TCustomComboBox::DroppedDown() {
    return HandleAllocated() && SendMessage(Handle(), CB_GETDROPPEDSTATE, 0, 0) != 0;
}
void TCustomComboBox::SetDroppedDown(bool value) {
    SendMessage(Handle(), CB_SHOWDROPDOWN, value ? TRUE : FALSE, 0);
}

HWND TCustomComboBox::EditHandle() {
    // edit_ is filled in by CreateWnd, so the window must exist before it is read.
    HandleNeeded();
    return edit_;
}

HWND TCustomComboBox::ListHandle() {
    COMBOBOXINFO ci;
    return GetComboBoxInfo(Handle(), &ci) ? ci.hwndList : nullptr;
}

void TCustomComboBox::Clear() {
    items_->Clear();
    // The field is reset as well, because without a window it is what ItemIndex returns and what
    // the next window would select.
    itemIndex_ = -1;
    SetText("");
}

void TCustomComboBox::Change() {
    OnChange(this);
}

void TCustomComboBox::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case CN_DRAWITEM: {
            auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam);
            if (!di) break;
            TCanvas* c = Canvas();
            // The canvas draws on the context that comes with the message, which is valid just for
            // this call. It is therefore taken away again at the end.
            c->SetHandle(di->hDC);
            c->Font()->Assign(Font());
            bool selected = (di->itemState & ODS_SELECTED) != 0;
            // Font, colours and background mode are set before DrawItem, so an OnDrawItem handler
            // starts from the right look for a selected or plain row.
            c->Brush()->SetColor(selected ? clHighlight : color_);
            if (selected) c->Font()->SetColor(clHighlightText);
            SetBkMode(di->hDC, TRANSPARENT);
            DrawItem(static_cast<int>(di->itemID), di->rcItem, static_cast<TOwnerDrawState>(di->itemState));
            // With a handler the focus mark is left to the handler.
            if ((di->itemState & ODS_FOCUS) && !OnDrawItem) DrawFocusRect(di->hDC, &di->rcItem);
            c->SetHandle(nullptr);
            m.Result = 1;
            return;
        }
        case CN_MEASUREITEM: {
            auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(m.LParam);
            if (!mi) break;
            // MeasureItem starts from the common height, so a row for which the handler sets
            // nothing keeps it. The result is at least 1.
            int h = itemHeight_;
            if (style_ == csOwnerDrawVariable) MeasureItem(static_cast<int>(mi->itemID), h);
            mi->itemHeight = static_cast<UINT>(std::max(1, h));
            m.Result = 1;
            return;
        }
        case CN_COMMAND:
            switch (HIWORD(static_cast<DWORD>(m.WParam))) {
                case CBN_SELCHANGE:
                    // Stored before the events, because after Change the box may no longer exist.
                    itemIndex_ = ItemIndex();
                    // The change event may free the box: the select event only for a box still there.
                    if (Survives(this, [this] { Change(); })) OnSelect(this);
                    break;
                case CBN_EDITCHANGE:
                    // Typing raises OnChange alone; OnSelect belongs to a choice from the list.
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
            m.Result = 0;
            return;
        case CN_CTLCOLOREDIT:
        case CN_CTLCOLORLISTBOX:
        case CN_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(m.WParam);
            SetTextColor(dc, ColorToRGB(font_->Color()));
            SetBkColor(dc, ColorToRGB(color_));
            brush_->SetColor(color_);
            m.Result = reinterpret_cast<LRESULT>(brush_->Handle());
            return;
        }
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORSTATIC:
            // The combo's own children (the edit and the list) ask the combo.
            if (reinterpret_cast<HWND>(m.LParam) != handle_) {
                // The message is turned into its CN_ form and dispatched again, so it reaches the
                // colour case above. Messages that name the box's own window go to the base class.
                m.Msg = CN_BASE + m.Msg;
                Dispatch(m);
                return;
            }
            break;
        case WM_ERASEBKGND:
            m.Result = 1;
            return;
        default:
            break;
    }
    TWinControl::Dispatch(m);
}

void TCustomComboBox::Publish(TPublisher<TCustomComboBox>& p) {
    p.Enum("Style", {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"},
           &TCustomComboBox::Style, &TCustomComboBox::SetStyle)
        .SetDefault(csDropDown);
    p.Object<TStrings>("Items", &TCustomComboBox::Items, &TCustomComboBox::SetItems);
    // SetItemIndex checks against the present rows, so Items has to be filled before an index can
    // take effect.
    p.Int(
         "ItemIndex", [](const TCustomComboBox* c) { return const_cast<TCustomComboBox*>(c)->ItemIndex(); },
         &TCustomComboBox::SetItemIndex)
        .SetDefault(-1);
    p.Bool("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted).SetDefault(0);
    p.Int("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount).SetDefault(8);
    p.Int("MaxLength", &TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength).SetDefault(0);
    p.Int("ItemHeight", &TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight).SetDefault(16);
    p.Event<void(TWinControl*, int, const RECT&, TOwnerDrawState)>("OnDrawItem", &TCustomComboBox::OnDrawItem,
                                                                   &TCustomComboBox::OnDrawItem);
    p.Event<void(TWinControl*, int, int&)>("OnMeasureItem", &TCustomComboBox::OnMeasureItem,
                                           &TCustomComboBox::OnMeasureItem);
    p.Event<void(TObject*)>("OnChange", &TCustomComboBox::OnChange, &TCustomComboBox::OnChange);
    p.Event<void(TObject*)>("OnSelect", &TCustomComboBox::OnSelect, &TCustomComboBox::OnSelect);
    p.Event<void(TObject*)>("OnDropDown", &TCustomComboBox::OnDropDown, &TCustomComboBox::OnDropDown);
    p.Event<void(TObject*)>("OnCloseUp", &TCustomComboBox::OnCloseUp, &TCustomComboBox::OnCloseUp);
}

// ---- Registration ---------------------------------------------------------------------------------

void RegisterStandardControlClasses() {
    static bool done = false;
    if (done) return;
    // Set before the registration starts, so a second call returns at once.
    done = true;
    RegisterClasses<TButton, TCheckBox, TRadioButton, TGroupBox, TStaticText, TLabel, TEdit, TMemo, TListBox,
                    TComboBox>();
    // These classes are declared in the other control headers, which are included above for this
    // list and for the action link.
    RegisterClasses<TBitBtn, TTreeView, TUpDown, TPanel, TBevel, TShape, TImage, TPaintBox, TSplitter,
                    TRadioGroup>();
}

}  // namespace fw
