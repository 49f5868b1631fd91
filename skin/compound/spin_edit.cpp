/*
 * Implements a two-arrow spin button and the editors built around it: an integer editor, a decimal
 * editor and a time picker, all on a shared base that derives from TsEdit. A press on an arrow, or
 * a tick of its repeat timer, runs through TsSpinButton::BtnClick to the editor's UpClick or
 * DownClick, which reads the value, adds or subtracts a step and writes the text back. The Up and
 * Down keys enter at the same two methods, while the wheel goes through WheelStep. The integer
 * editor and the picker read their value back from the text; the decimal editor keeps a separate
 * number, with two flags that stop text and number from updating each other in a circle. Event
 * handlers may free a control, so code that goes on after raising one first checks that the object
 * survived.
 */
#include "skin/compound/spin_edit.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "framework/rtl/free_watch.h"
#include "framework/vcl/forms.h"
#include "platform/controls/edit.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/utf8.h"
#include "skin/controls/skinned_control.h"
#include "skin/core/messages.h"
#include "skin/core/skin_arrays.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/text_paint.h"

namespace skin {

namespace {

constexpr int kSpinWidth = 18;

bool Loading(const fw::TComponent* c) {
    return c->HasState(fw::csLoading);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

// ---- The arrows ------------------------------------------------------------------------------------------

namespace spin {

TsTimerSpeedButton::TsTimerSpeedButton(fw::TComponent* AOwner, TsSpinButton* SpinButton)
    : TsSpeedButton(AOwner), spinButton_(SpinButton) {}

TsTimerSpeedButton::~TsTimerSpeedButton() {
    // The timer has no owner component, so this pointer alone keeps it alive. Dropping it first
    // means no tick can reach a half-destroyed button.
    timer_.reset();
}

// The state is a set of bits: tbAllowTimer turns on auto-repeat and tbFocusRect draws the focus
// frame. Callers change one bit and pass the others through unchanged.
void TsTimerSpeedButton::SetTimeBtnState(TTimeBtnState Value) {
    if (timeBtnState_ == Value) return;
    timeBtnState_ = Value;
    if (!HasState(fw::csDestroying)) Invalidate();
}

// The first step comes from the press itself; further steps come from TimerExpired while held_
// stays true. The timer is made on the first press that needs it and reused afterwards, starting
// with the kFirstRepeat delay each time.
void TsTimerSpeedButton::MouseDown(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) {
    TsSpeedButton::MouseDown(Button, Shift, X, Y);
    if (Button != fw::mbLeft || !Enabled()) return;
    held_ = true;
    if (timeBtnState_ & tbAllowTimer) {
        if (!timer_) timer_ = std::make_unique<fw::TTimer>(nullptr);
        timer_->OnTimer = fw::TNotifyEvent(this, &TsTimerSpeedButton::TimerExpired);
        timer_->SetInterval(kFirstRepeat);
        timer_->SetEnabled(true);
    }
    // The press steps at once; the release adds no step of its own.
    controlState_ &= ~fw::csClicked;
    // This runs last because the click handler may do anything, including ending the hold; the
    // timer and held_ are already in place by then.
    Click();
}

void TsTimerSpeedButton::MouseUp(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) {
    held_ = false;
    // The flag has to go before the inherited MouseUp runs, or that call would count the release
    // as a second click after the step already made by the press.
    controlState_ &= ~fw::csClicked;
    TsSpeedButton::MouseUp(Button, Shift, X, Y);
    if (timer_) timer_->SetEnabled(false);
}

void TsTimerSpeedButton::TimerExpired(fw::TObject*) {
    // Each tick sets the repeat interval, which matters on the first one: it replaces the
    // kFirstRepeat delay set by MouseDown.
    timer_->SetInterval(kRepeat);
    // The capture of a graphic control is its parent window's.
    const bool captured = fw::GetCaptureControl() == this && Parent() != nullptr &&
                          Parent()->HandleAllocated() && win::GetCapture() == Parent()->Handle();
    // A release can be missed, for example when another window takes the mouse, so held_ alone is
    // not enough: the framework and the system must both still report the capture here. Otherwise
    // the value would go on running with no button down.
    if (!held_ || !captured) {
        // The capture went elsewhere: the hold is over.
        held_ = false;
        timer_->SetEnabled(false);
        return;
    }
    try {
        Click();
    } catch (...) {
        // Without this, a handler that raises would be called again at the next tick and raise
        // once more, for as long as the button is held. The error itself still goes to the caller.
        if (timer_) timer_->SetEnabled(false);
        throw;
    }
}

// Chooses the colour in three stages. Without a usable skin section, or when the editor has a
// custom font, it is the system grey or the editor's font colour. A hot or pressed arrow takes its
// own section's colour, and an arrow at rest takes the editor's section colour so that it matches
// the text beside it.
fw::TColor TsTimerSpeedButton::ArrowColor() {
    TsSkinArrays* m = SkinOf(SkinData()->GetSkinManager());
    TsBaseSpinEdit* edit = spinButton_ != nullptr ? spinButton_->SpinEdit() : nullptr;
    const bool customFont = edit != nullptr && edit->SkinData()->CustomFont();
    if (!SkinData()->Skinned() || m == nullptr || !m->IsValidSkinIndex(SkinData()->SectionIndex) ||
        customFont) {
        if (!Enabled()) return fw::clGrayText;
        return edit != nullptr ? edit->Font()->Color() : Font()->Color();
    }
    const int state = CurrentState();
    if (state != 0) {
        const TsGeneralData& s = *m->SectionAt(SkinData()->SectionIndex);
        // A section with fewer than two states has no separate hot look, so its normal font colour
        // is used for state 1 and above too.
        return static_cast<fw::TColor>(s.States < 2 ? s.FontColor.Color : s.HotFontColor.Color);
    }
    const int editIndex = edit != nullptr ? edit->SkinData()->SectionIndex : SkinData()->SectionIndex;
    if (!m->IsValidSkinIndex(editIndex))
        return static_cast<fw::TColor>(m->SectionAt(SkinData()->SectionIndex)->FontColor.Color);
    return static_cast<fw::TColor>(m->SectionAt(editIndex)->FontColor.Color);
}

void TsTimerSpeedButton::DrawArrow(fw::TCanvas* Canvas) {
    // Centres a 9 by 5 box and draws the triangle inside it. For a button 18 by 11, x is 4 and y
    // is 3, so the up arrow has its base from (5,7) to (11,7) and its tip at (8,4).
    const int x = (Width() - 9) / 2, y = (Height() - 5) / 2;
    const fw::TColor c = ArrowColor();
    Canvas->Brush()->SetColor(c);
    Canvas->Brush()->SetStyle(fw::bsSolid);
    Canvas->Pen()->SetColor(c);
    if (up_)
        Canvas->Polygon({{x + 1, y + 4}, {x + 7, y + 4}, {x + 4, y + 1}});
    else
        Canvas->Polygon({{x + 1, y + 1}, {x + 7, y + 1}, {x + 4, y + 4}});
}

void TsTimerSpeedButton::PrepareCache() {
    // OnPaint may delete the button.
    if (!fw::Survives(this, [this] { TsSpeedButton::PrepareCache(); })) return;
    // The arrow goes into the cached picture, so both the skinned Paint and PaintTo show it. A
    // glyph that holds a picture takes its place.
    if (Glyph() == nullptr || Glyph()->Empty()) DrawArrow(SkinData()->CacheBitmap->Canvas());
}

void TsTimerSpeedButton::Paint() {
    if (HasState(fw::csDestroying) || Loading(this)) return;
    // OnPaint may delete the button.
    if (!fw::Survives(this, [this] { TsSpeedButton::Paint(); })) return;
    // Only the unskinned button draws its arrow here; with a skin, PrepareCache has already put it
    // into the cache.
    if (!SkinData()->Skinned() && (Glyph() == nullptr || Glyph()->Empty())) DrawArrow(Canvas());
    if (timeBtnState_ & tbFocusRect) {
        win::RECT r{0, 0, Width(), Height()};
        win::InflateRect(&r, -3, -3);
        // The frame moves by one pixel with the pressed look. On an 18 by 11 button it covers 3,3
        // to 15,8, and 4,4 to 16,9 while down.
        if (State() == fw::bsDown) win::OffsetRect(&r, 1, 1);
        win::DrawFocusRect(Canvas()->Handle(), &r);
    }
}

// Draws the button into a foreign device context, rendering the cache afresh first.
// TsBaseSpinEdit::PrepareCache reaches this through TsSpinButton::PaintTo to put the arrows into
// the picture of a disabled editor.
void TsTimerSpeedButton::PaintTo(win::HDC DC, win::POINT Point) {
    PrepareCache();
    win::BitBlt(DC, Point.x, Point.y, Width(), Height(), SkinData()->CacheBitmap->Canvas()->Handle(), 0, 0,
                win::SRCCOPY);
}

}  // namespace spin

// ---- TsSpinButton ----------------------------------------------------------------------------------------

TsSpinButton::TsSpinButton(fw::TComponent* AOwner) : fw::TWinControl(AOwner) {
    // The two arrows are the only intended children, so the control does not offer itself as a
    // container for others.
    controlStyle_ &= ~(fw::csAcceptsControls | fw::csSetCaption);
    upButton_ = CreateButton();
    upButton_->SetUp(true);
    downButton_ = CreateButton();
    downButton_->SetUp(false);
    SetUpGlyph(nullptr);
    SetDownGlyph(nullptr);
    SetWidth(kSpinWidth);
    // From here on focusedButton_ is not null; SetFocusBtn and the focus messages in WndProc use
    // it without a test.
    focusedButton_ = upButton_;
}

TsSpinButton::~TsSpinButton() = default;

spin::TsTimerSpeedButton* TsSpinButton::CreateButton() {
    // The spin button is both owner and parent of the arrow, so the arrow is freed with it and
    // needs no code in the destructor.
    auto* b = new spin::TsTimerSpeedButton(this, this);
    b->SkinData()->SetSkinSection("SPEEDBUTTON_SMALL");
    b->SetParent(this);
    b->OnClick = fw::TNotifyEvent(this, &TsSpinButton::BtnClick);
    b->SetNumGlyphs(1);
    b->OnMouseDown = fw::TMouseEvent(this, &TsSpinButton::BtnMouseDown);
    b->SetVisible(true);
    b->SetEnabled(true);
    b->SetFlat(false);
    b->SetTimeBtnState(spin::tbAllowTimer);
    return b;
}

// Stacks the arrows, the lower one taking the odd pixel: a height of 21 gives 10 above and 11
// below. W is raised to at least 15 in the caller's variable, so the caller must apply the new
// width to the control itself. Nothing happens while loading or at height 0; Loaded and WM_SIZE
// catch up later.
void TsSpinButton::AdjustButtons(int& W, int& H) {
    if (upButton_ == nullptr || downButton_ == nullptr || Loading(this) || H == 0) return;
    W = std::max(W, 15);
    upButton_->SetBounds(0, 0, W, H / 2);
    downButton_->SetBounds(0, upButton_->Height(), W, H - upButton_->Height());
}

void TsSpinButton::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // This comes before the inherited call so that the minimum width also applies to the control's
    // own bounds.
    AdjustButtons(AWidth, AHeight);
    fw::TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TsSpinButton::Loaded() {
    fw::TWinControl::Loaded();
    // AdjustButtons did nothing during loading, so the arrows get their first real layout here,
    // and the control is widened if the stored width was below the minimum.
    int w = Width(), h = Height();
    AdjustButtons(w, h);
    if (w != Width() || h != Height()) SetBounds(Left(), Top(), w, h);
    if (spinEdit_ != nullptr) {
        // The arrows must draw with the same skin manager as the editor they belong to, and that
        // one is settled only after loading.
        upButton_->SkinData()->SetSkinManager(spinEdit_->SkinData()->SkinManager());
        downButton_->SkinData()->SetSkinManager(spinEdit_->SkinData()->SkinManager());
    }
}

void TsSpinButton::Notification(fw::TComponent* AComponent, fw::TOperation Operation) {
    fw::TWinControl::Notification(AComponent, Operation);
    // focusControl_ is not owned. Clearing it when the control is freed keeps BtnMouseDown from
    // using a dead pointer.
    if (Operation == fw::opRemove && AComponent == focusControl_) focusControl_ = nullptr;
}

void TsSpinButton::SetFocusControl(fw::TWinControl* Value) {
    if (focusControl_ == Value) return;
    // The free notification moves along with the pointer: the old control stops reporting to this
    // one, and the new one reports its end to Notification.
    if (focusControl_ != nullptr) focusControl_->RemoveFreeNotification(this);
    focusControl_ = Value;
    if (focusControl_ != nullptr) focusControl_->FreeNotification(this);
}

fw::TBitmap* TsSpinButton::UpGlyph() const {
    return upButton_->Glyph();
}
void TsSpinButton::SetUpGlyph(fw::TBitmap* Value) {
    upButton_->SetGlyph(Value);
}
fw::TBitmap* TsSpinButton::DownGlyph() const {
    return downButton_->Glyph();
}
void TsSpinButton::SetDownGlyph(fw::TBitmap* Value) {
    downButton_->SetGlyph(Value);
}

// Any sender other than the upper arrow counts as the lower one. Handlers receive the spin button
// as sender, not the arrow.
void TsSpinButton::BtnClick(fw::TObject* Sender) {
    if (Sender == upButton_) {
        if (OnUpClick.Assigned()) OnUpClick(this);
    } else if (OnDownClick.Assigned()) {
        OnDownClick(this);
    }
}

void TsSpinButton::BtnMouseDown(fw::TObject* Sender, fw::TMouseButton Button, fw::TShiftState, int, int) {
    if (Button != fw::mbLeft) return;
    // The pressed arrow is recorded before the focus moves, so the WM_SETFOCUS that SetFocus may
    // cause puts the frame on this arrow. The cast holds because CreateButton attaches this
    // handler to arrows only.
    SetFocusBtn(static_cast<spin::TsTimerSpeedButton*>(Sender));
    // A linked focus control comes first: inside an editor, a press on an arrow puts the focus
    // into the text. The spin button takes the focus itself only when that branch does not apply
    // and it is a tab stop.
    if (focusControl_ != nullptr && focusControl_->TabStop() && focusControl_->CanFocus() &&
        !focusControl_->Focused()) {
        focusControl_->SetFocus();
    } else if (TabStop() && !Focused() && CanFocus()) {
        SetFocus();
    }
}

// Moves the focus frame from one arrow to the other. Without the focus only the pointer changes;
// the frame then appears when WM_SETFOCUS arrives.
void TsSpinButton::SetFocusBtn(spin::TsTimerSpeedButton* Btn) {
    if (!TabStop() || !CanFocus() || Btn == focusedButton_) return;
    focusedButton_->SetTimeBtnState(focusedButton_->TimeBtnState() & ~spin::tbFocusRect);
    focusedButton_ = Btn;
    if (Focused()) {
        focusedButton_->SetTimeBtnState(focusedButton_->TimeBtnState() | spin::tbFocusRect);
        Invalidate();
    }
}

void TsSpinButton::PaintTo(win::HDC DC, win::POINT Point) {
    upButton_->PaintTo(DC, Point);
    downButton_->PaintTo(DC, win::POINT{Point.x, Point.y + upButton_->Height()});
}

void TsSpinButton::WndProc(fw::TMessage& m) {
    if (m.Msg == SM_MORVANTCMD) {
        switch (SkinCommandOf(m.WParam)) {
            case SKC_GETUPDATING:
                // The arrows and the button have no update state of their own to report here: the
                // editor's is the answer, and 0 without an editor.
                m.Result = spinEdit_ != nullptr && spinEdit_->SkinData()->GetUpdating() ? 1 : 0;
                return;
            case SKC_GETBGINFO: {
                auto* info = reinterpret_cast<TmvBGInfo*>(m.LParam);
                if (info == nullptr) return;
                // Whoever asks for the background behind it gets a plain fill colour: the
                // editor's, asked for by message once its window exists, or else this control's
                // own colour.
                info->AnswerKind = btFill;
                info->Color =
                    spinEdit_ != nullptr && spinEdit_->HandleAllocated()
                        ? static_cast<win::COLORREF>(SendAMessage(spinEdit_->Handle(), SKC_GETCOLOR))
                        : static_cast<win::COLORREF>(fw::ColorToRGB(Color()));
                return;
            }
            default:
                break;
        }
    }
    switch (m.Msg) {
        case win::WM_SETFOCUS:
        case win::WM_KILLFOCUS: {
            const bool gain = m.Msg == win::WM_SETFOCUS;
            const auto st = focusedButton_->TimeBtnState();
            focusedButton_->SetTimeBtnState(gain ? st | spin::tbFocusRect : st & ~spin::tbFocusRect);
            break;
        }
        case win::WM_GETDLGCODE:
            // Tells the dialog manager to leave the arrow keys to this control instead of moving
            // the focus with them.
            m.Result = win::DLGC_WANTARROWS;
            return;
        default:
            break;
    }
    fw::TWinControl::WndProc(m);
    if (m.Msg == fw::CM_ENABLEDCHANGED) {
        SetUpGlyph(nullptr);
        SetDownGlyph(nullptr);
        upButton_->Invalidate();
        downButton_->Invalidate();
    } else if (m.Msg == win::WM_SIZE) {
        int w = Width(), h = Height();
        AdjustButtons(w, h);
        // SetBounds leads to another WM_SIZE, but the recursion ends there: a width of 10 becomes
        // 15, and the second pass finds 15 unchanged.
        if (w != Width() || h != Height()) SetBounds(Left(), Top(), w, h);
        m.Result = 0;
    }
}

void TsSpinButton::Publish(fw::TPublisher<TsSpinButton>& p) {
    p.Object<fw::TWinControl>("FocusControl", &TsSpinButton::FocusControl, &TsSpinButton::SetFocusControl);
    p.Object<fw::TBitmap>("UpGlyph", &TsSpinButton::UpGlyph, &TsSpinButton::SetUpGlyph);
    p.Object<fw::TBitmap>("DownGlyph", &TsSpinButton::DownGlyph, &TsSpinButton::SetDownGlyph);
    p.Event<void(fw::TObject*)>("OnUpClick", &TsSpinButton::OnUpClick, &TsSpinButton::OnUpClick);
    p.Event<void(fw::TObject*)>("OnDownClick", &TsSpinButton::OnDownClick, &TsSpinButton::OnDownClick);
}

// ---- TsBaseSpinEdit --------------------------------------------------------------------------------------

TsBaseSpinEdit::TsBaseSpinEdit(fw::TComponent* AOwner) : TsEdit(AOwner) {
    controlStyle_ &= ~fw::csSetCaption;
    // The editor counts as a container only while its button is being put into it; the flag is
    // removed again at the end so that nothing else can be placed inside.
    controlStyle_ |= fw::csAcceptsControls;
    button_ = new TsSpinButton(this);
    button_->SetSpinEdit(this);
    button_->SetVisible(false);
    button_->SetParent(this);
    button_->SetFocusControl(this);
    // These handlers lead to the derived editor's own step, so the base class needs no knowledge
    // of the kind of value.
    button_->OnUpClick = fw::TNotifyEvent(this, &TsBaseSpinEdit::UpClick);
    button_->OnDownClick = fw::TNotifyEvent(this, &TsBaseSpinEdit::DownClick);
    button_->SetUpGlyph(nullptr);
    button_->SetDownGlyph(nullptr);
    button_->SetVisible(true);
    controlStyle_ &= ~fw::csAcceptsControls;
}

TsBaseSpinEdit::~TsBaseSpinEdit() {
    // The owner tree frees the button.
    button_ = nullptr;
}

void TsBaseSpinEdit::SetAlignment(fw::TAlignment Value) {
    if (alignment_ == Value) return;
    alignment_ = Value;
    // The alignment is a window style chosen in CreateParams, so the window has to be made again
    // for it to take effect.
    RecreateWnd();
}

void TsBaseSpinEdit::CreateParams(fw::TCreateParams& Params) {
    TsEdit::CreateParams(Params);
    // Indexed by alignment_, so the order must stay left, right, centre as in the published
    // enumeration.
    static constexpr win::DWORD kAlign[] = {win::ES_LEFT, win::ES_RIGHT, win::ES_CENTER};
    // The multiline style is needed because a single-line edit ignores EM_SETRECTNP, which
    // SetEditRect uses to keep the text off the button. WS_CLIPCHILDREN stops the edit from
    // painting over the button.
    Params.Style |= win::ES_MULTILINE | win::WS_CLIPCHILDREN | kAlign[alignment_];
}

void TsBaseSpinEdit::CreateWnd() {
    TsEdit::CreateWnd();
    SetEditRect();
}

void TsBaseSpinEdit::Loaded() {
    TsEdit::Loaded();
    SetEditRect();
}

// Limits the area for text to the left of the button. The rectangle belongs to the window and is
// lost or reset with it, so this is called again after the window is created, resized or given
// another font. For a width of 100 and a button of 18 the right edge is 79.
void TsBaseSpinEdit::SetEditRect() {
    if (!HandleAllocated() || button_ == nullptr) return;
    const win::RECT client = ClientRect();
    win::RECT r{0, 0, Width() - button_->Width() - 3, client.bottom + 1};
    win::SendMessage(Handle(), win::EM_SETRECTNP, 0, reinterpret_cast<win::LPARAM>(&r));
}

void TsBaseSpinEdit::PlaceButton() {
    if (button_ == nullptr) return;
    // With an editor of 100 by 21 and a button 18 wide, the button goes to x 78 and gets a height
    // of 17. The text rectangle depends on the button's width, so it follows.
    button_->SetBounds(Width() - button_->Width() - 4, 0, button_->Width(), Height() - 4);
    SetEditRect();
}

void TsBaseSpinEdit::KeyDown(win::WORD& Key, fw::TShiftState Shift) {
    TsEdit::KeyDown(Key, Shift);
    // The inherited call comes first and may set Key to 0, through a handler for instance; the key
    // then makes no step.
    if (Key == win::VK_UP)
        UpClick(this);
    else if (Key == win::VK_DOWN)
        DownClick(this);
    if (Key != 0) SetEditRect();
}

void TsBaseSpinEdit::KeyPress(char& Key) {
    // The test works on a copy, which gives three outcomes. An accepted key goes on to TsEdit; a
    // refused key whose copy was cleared is swallowed; a refused key that was not cleared, such as
    // Backspace in TsSpinEdit, skips TsEdit::KeyPress but keeps its value for the edit. Both
    // refusals beep.
    char copy = Key;
    if (IsValidChar(copy) && copy != 0) {
        TsEdit::KeyPress(Key);
        return;
    }
    if (copy == 0) Key = 0;
    win::MessageBeep(0);
}

bool TsBaseSpinEdit::IsValidChar(char& Key) {
    const char sep = fw::FormatSettings.DecimalSeparator;
    const auto k = static_cast<unsigned char>(Key);
    // Control codes other than Enter are let through, so that editing keys and shortcuts keep
    // working; derived editors narrow this further.
    bool valid = Key == '+' || Key == '-' || IsDigit(Key) || Key == sep || (k < 32 && Key != '\r');
    if (!editorEnabled_ && (k >= 32 || Key == '\b' || Key == '.')) valid = false;
    return valid;
}

void TsBaseSpinEdit::WndProc(fw::TMessage& m) {
    if (m.Msg == win::WM_GETDLGCODE) {
        TsEdit::WndProc(m);
        // A multiline edit claims all keys for itself. Without that bit, Tab and Enter stay with
        // the dialog.
        m.Result &= ~static_cast<win::LRESULT>(win::DLGC_WANTALLKEYS);
        return;
    }
    // Paste and cut change the text without passing through KeyPress, so they are stopped here
    // when typing is not allowed.
    if ((m.Msg == win::WM_PASTE || m.Msg == win::WM_CUT) && (!editorEnabled_ || ReadOnly())) return;
    if (m.Msg == SM_MORVANTCMD) {
        const int cmd = SkinCommandOf(m.WParam);
        if (cmd == SKC_GETCOLOR && SkinData()->Skinned()) {
            // Answered here for a skinned editor, before TsEdit sees it; the spin button relies on
            // this colour when its arrows ask for their background.
            m.Result = static_cast<win::LRESULT>(GetBGColor(SkinData(), 0, nullptr));
            return;
        }
        if (cmd == SKC_GETBGINFO && SkinData()->Skinned()) {
            auto* info = reinterpret_cast<TmvBGInfo*>(m.LParam);
            if (info != nullptr) InitBGInfo(SkinData(), *info, 0, nullptr);
            return;
        }
    }
    // The edit's handlers (OnExit, OnChange) may free it.
    if (!fw::Survives(this, [&] { TsEdit::WndProc(m); }) || button_ == nullptr) return;
    if (m.Msg == SM_MORVANTCMD) {
        const int cmd = SkinCommandOf(m.WParam);
        if ((cmd == SKC_NEWSKIN || cmd == SKC_REMOVESKIN || cmd == SKC_REFRESH) &&
            IsOwnSkinChange(m, SkinData())) {
            for (auto* b : {button_->UpButton(), button_->DownButton()}) {
                // Each arrow gets its own copy, so whatever one of them writes into the message is
                // seen neither by the other nor by the sender.
                fw::TMessage copy = m;
                b->WndProc(copy);
                if (cmd == SKC_NEWSKIN)
                    b->SetEnabled(true);
                else
                    b->Invalidate();
            }
            button_->SetUpGlyph(nullptr);
            button_->SetDownGlyph(nullptr);
            SetEditRect();
        } else if (cmd == SKC_PARENTUPDATED) {
            // After the edit's answer, whether the edit waited and whether it is skinned: the edit's
            // described answer runs for a skinned edit that waited only, so its step cannot carry this.
            button_->Repaint();
        }
        return;
    }
    switch (m.Msg) {
        case win::WM_SIZE:
            PlaceButton();
            break;
        case fw::CM_FONTCHANGED:
            SetEditRect();
            break;
        case win::WM_SETFOCUS:
            if (AutoSelect()) SelectAll();
            break;
        case win::WM_PAINT:
            if (SkinData()->Skinned()) {
                // Reads the present update state and stores it back, so the flag tested next is
                // current and not left over from an earlier paint.
                SkinData()->SetUpdating(SkinData()->GetUpdating());
                if (!SkinData()->UpdatingFlag && Enabled())
                    for (auto* b : {button_->UpButton(), button_->DownButton()}) {
                        // The arrows' cached background comes from the editor, which has just been
                        // painted. A running fade would go on using the old picture, so it is
                        // stopped and the cache marked stale.
                        SendAMessage(b, SKC_STOPFADING);
                        b->SkinData()->BackgroundStale = true;
                    }
            }
            break;
        case fw::CM_ENABLEDCHANGED:
            button_->SetEnabled(Enabled());
            if (SkinData()->Skinned()) {
                // A disabled skinned editor hides the real button; PrepareCache draws its picture
                // instead, so it fades together with the text. Unskinned, the button stays and its
                // arrows turn grey through ArrowColor.
                button_->SetVisible(Enabled());
            } else {
                button_->UpButton()->SetEnabled(Enabled());
                button_->DownButton()->SetEnabled(Enabled());
            }
            break;
        case fw::CM_COLORCHANGED:
            if (SkinData()->CustomColor()) SkinData()->BackgroundStale = true;
            if (HandleAllocated())
                win::RedrawWindow(Handle(), nullptr, nullptr, win::RDW_FRAME | win::RDW_INVALIDATE);
            break;
        case fw::CM_MOUSEENTER:
        case fw::CM_MOUSELEAVE:
            for (auto* b : {button_->UpButton(), button_->DownButton()}) {
                // Entering or leaving the editor puts both arrows back to their resting look,
                // without a fade, so that neither stays lit.
                b->SkinData()->Hovered = false;
                b->SkinData()->BackgroundStale = true;
                SendAMessage(b, SKC_STOPFADING);
                b->Invalidate();
            }
            break;
        default:
            break;
    }
}

// Builds the editor's picture from back to front: background, text, then for a disabled editor the
// button and the disabled effect. That effect must come last, as it works on everything drawn
// before it.
void TsBaseSpinEdit::PrepareCache() {
    InitCacheBmp(SkinData());
    const int state = ControlIsActive(SkinData()) ? 1 : 0;
    const TCacheInfo back = GetParentCache(SkinData());
    PaintItem(SkinData(), back, true, state, win::RECT{0, 0, Width(), Height()}, win::POINT{Left(), Top()},
              SkinData()->CacheBitmap.get(), false);
    PaintText();
    if (!Enabled()) {
        // The button's position counts from the client area, the cache from the window's outer
        // corner, so the border is added: 2 with Ctl3D, else 1, or 0 without a border. A button at
        // 78,0 is drawn at 80,2 in a 3D editor.
        const int bw = BorderStyle() == fw::bsNone ? 0 : (Ctl3D() ? 2 : 1);
        if (button_ != nullptr)
            button_->PaintTo(SkinData()->CacheBitmap->Canvas()->Handle(),
                             win::POINT{button_->Left() + bw, button_->Top() + bw});
        BmpDisabledKind(SkinData()->CacheBitmap.get(), DisabledKind(), Parent(), back,
                        win::POINT{Left(), Top()});
    }
    SkinData()->BackgroundStale = false;
}

void TsBaseSpinEdit::PaintText() {
    if (alignment_ == fw::taLeftJustify) {
        TsEdit::PaintText();
        return;
    }
    fw::TCanvas* canvas = SkinData()->CacheBitmap->Canvas();
    canvas->Font()->Assign(Font());
    const int b = BorderWidth();
    const int bw = button_ != nullptr ? button_->Width() : 0;
    // Leaves out the border and the button: at a width of 100, a border of 2 and a button of 18,
    // the text runs from x 3 to 80 and is centred or right-aligned within that.
    const win::RECT r{b + 1, b + 1, Width() - b - bw, Height() - b};
    std::string text = Text();
    // The mask is as long as the count of UTF-8 characters, not bytes, so an accented letter does
    // not show as two mask characters.
    if (PasswordChar() != 0) text.assign(win::utf8::Count(text), PasswordChar());
    const win::UINT align = alignment_ == fw::taRightJustify ? win::DT_RIGHT : win::DT_CENTER;
    mvWriteTextEx(canvas, &text, true, r, align | win::DT_SINGLELINE | win::DT_NOPREFIX, SkinData(),
                  ControlIsActive(SkinData()));
}

void TsBaseSpinEdit::Publish(fw::TPublisher<TsBaseSpinEdit>& p) {
    p.Enum("Alignment", {"taLeftJustify", "taRightJustify", "taCenter"}, &TsBaseSpinEdit::Alignment,
           &TsBaseSpinEdit::SetAlignment)
        .SetDefault(fw::taLeftJustify);
    p.Bool("EditorEnabled", &TsBaseSpinEdit::EditorEnabled, &TsBaseSpinEdit::SetEditorEnabled).SetDefault(1);
    p.Event<void(fw::TObject*)>("OnUpClick", &TsBaseSpinEdit::OnUpClick, &TsBaseSpinEdit::OnUpClick);
    p.Event<void(fw::TObject*)>("OnDownClick", &TsBaseSpinEdit::OnDownClick, &TsBaseSpinEdit::OnDownClick);
}

// Returns true when the caller should make the step itself. An assigned click event replaces the
// built-in step, and a read-only editor only beeps. Nothing is touched after the event, since its
// handler may free the editor.
bool TsBaseSpinEdit::ClickSteps(bool Up) {
    if (ReadOnly()) {
        win::MessageBeep(0);
        return false;
    }
    fw::TNotifyEvent& event = Up ? OnUpClick : OnDownClick;
    if (!event.Assigned()) return true;
    event(this);
    return false;
}

bool TsBaseSpinEdit::DoMouseWheel(fw::TShiftState Shift, int WheelDelta, win::POINT MousePos) {
    // The handler may free the editor: then the wheel was taken, and nothing of it is touched.
    const fw::TFreeWatch watch(this);
    if (TsEdit::DoMouseWheel(Shift, WheelDelta, MousePos) || watch.Freed()) return true;
    // A wheel notch is 120 units, and the division drops the remainder: 120 gives 1, -240 gives -2
    // and 60 gives 0.
    return !ReadOnly() && WheelStep(WheelDelta / 120);
}

bool TsBaseSpinEdit::WheelStep(int) {
    return false;
}

// ---- TsSpinEdit ------------------------------------------------------------------------------------------

TsSpinEdit::TsSpinEdit(fw::TComponent* AOwner) : TsBaseSpinEdit(AOwner) {}

// The text is the only store of the number. Empty or unreadable text counts as the minimum, while
// a typed number outside the limits is returned as it stands until the editor is left.
int TsSpinEdit::Value() const {
    const std::string t = Text();
    if (t.empty()) return minValue_;
    int v = 0;
    return fw::TryStrToInt(t, v) ? v : minValue_;
}

void TsSpinEdit::SetValue(int V) {
    // Read from a description, the limits may come later: the value is shown once loading ends.
    if (Loading(this)) {
        loadedValue_ = V;
        return;
    }
    SetText(fw::IntToStr(CheckValue(V)));
}

void TsSpinEdit::Loaded() {
    TsBaseSpinEdit::Loaded();
    // The inherited Loaded has to run first, because SetValue merely stores the number again as
    // long as the loading state is set. The limits are known by now, so CheckValue applies them.
    if (const std::optional<int> v = std::exchange(loadedValue_, std::nullopt)) SetValue(*v);
}

// Zero partly means "no limit". A maximum of 0 sets no upper bound, and the minimum counts as soon
// as either limit is set. With 0 and 10, -5 becomes 0; with 0 and 0 it stays -5; with 5 and 0, 3
// becomes 5 and 1000 stays.
int TsSpinEdit::CheckValue(int V) const {
    if ((minValue_ != 0 || maxValue_ != 0) && V < minValue_) return minValue_;
    if (maxValue_ != 0 && V > maxValue_) return maxValue_;
    return V;
}

void TsSpinEdit::UpClick(fw::TObject*) {
    // SetValue applies the limits, so a step stops at the edge: from 9 with an increment of 3 and
    // a maximum of 10 the result is 10.
    if (ClickSteps(true)) SetValue(Value() + increment_);
}

void TsSpinEdit::DownClick(fw::TObject*) {
    if (ClickSteps(false)) SetValue(Value() - increment_);
}

// A cleared Key means the character is swallowed, while false with Key kept lets the edit handle
// it after all, as the base KeyPress explains by its copy. Signs end in the last branch, so a
// minus cannot be typed, though steps and SetValue can still produce negative numbers.
bool TsSpinEdit::IsValidChar(char& Key) {
    if (Key == '\r') {
        Key = 0;
        return false;
    }
    // A read-only text (EditorEnabled off) takes no key that would change it.
    if (!EditorEnabled() && (IsDigit(Key) || Key == '\b' || Key == '.')) {
        Key = 0;
        return false;
    }
    if (Key == '\b' || Key == 27 || Key == '.') return false;
    if (IsDigit(Key)) return true;
    if (static_cast<unsigned char>(Key) < 32) return true;
    Key = 0;
    return false;
}

bool TsSpinEdit::WheelStep(int Notches) {
    // The wheel does not go through ClickSteps, so OnUpClick and OnDownClick neither run nor
    // replace this step. DoMouseWheel has already ruled out a read-only editor.
    SetValue(Value() + Notches * increment_);
    return true;
}

void TsSpinEdit::WndProc(fw::TMessage& m) {
    if (!fw::Survives(this, [&] { TsBaseSpinEdit::WndProc(m); })) return;
    if (m.Msg == fw::CM_EXIT) {
        // Typing is not limited key by key; the limits apply on leaving. With a maximum of 100, a
        // typed 500 becomes 100 here, and a number within the limits leaves the text as it is.
        if (CheckValue(Value()) != Value()) SetValue(Value());
    }
}

void TsSpinEdit::Publish(fw::TPublisher<TsSpinEdit>& p) {
    p.Int("Value", &TsSpinEdit::Value, &TsSpinEdit::SetValue);
    p.Int("MinValue", &TsSpinEdit::MinValue, &TsSpinEdit::SetMinValue).SetDefault(0);
    p.Int("MaxValue", &TsSpinEdit::MaxValue, &TsSpinEdit::SetMaxValue).SetDefault(0);
    p.Int("Increment", &TsSpinEdit::Increment, &TsSpinEdit::SetIncrement).SetDefault(1);
}

// ---- TsDecimalSpinEdit -----------------------------------------------------------------------------------

TsDecimalSpinEdit::TsDecimalSpinEdit(fw::TComponent* AOwner) : TsBaseSpinEdit(AOwner) {}

// A limit of 0 is no limit here, each one on its own: with 0 and 10, -5 stays -5. SetValue is
// stricter once the maximum exceeds the minimum, and turns the same -5 into 0.
double TsDecimalSpinEdit::CheckValue(double V) const {
    if (minValue_ != 0 && V < minValue_) return minValue_;
    if (maxValue_ != 0 && V > maxValue_) return maxValue_;
    return V;
}

double TsDecimalSpinEdit::Value() const {
    // Outside a text change the stored number is returned, with more digits than the text may
    // show. While Change is reading the text, the text itself is the source.
    if (!textChanging_) return value_;
    double v = 0;
    return fw::TryStrToFloat(Text(), v) ? v : 0;
}

void TsDecimalSpinEdit::SetTextQuietly(const std::string& Text) {
    // While this flag is set, Change neither parses the text nor raises the change event, so
    // rounding for display does not reach value_: with two decimals 1.23456 shows as 1.23 and is
    // kept in full.
    TFlagGuard guard(valueChanging_);
    if (HandleAllocated())
        win::SendMessage(Handle(), win::WM_SETTEXT, 0, reinterpret_cast<win::LPARAM>(Text.c_str()));
    else
        SetText(Text);
}

void TsDecimalSpinEdit::SetValue(double V) {
    // std::clamp requires ordered bounds, so it is used only when the maximum is above the
    // minimum; equal limits, such as both 0, leave the number alone.
    if (maxValue_ > minValue_) V = std::clamp(V, minValue_, maxValue_);
    value_ = V;
    if (Loading(this)) valueLoaded_ = true;
    // During typing the number is stored but the text is left alone, or each key would reformat it
    // under the caret. Change raises the event in that case; otherwise it is raised below, because
    // SetTextQuietly suppresses it.
    if (textChanging_) return;
    SetTextQuietly(fw::FloatToStrF(CheckValue(value_), fw::ffFixed, 18, decimalPlaces_));
    if (!Loading(this)) OnChange(this);
}

void TsDecimalSpinEdit::Loaded() {
    TsBaseSpinEdit::Loaded();
    // The limits read after the value apply to it too.
    if (std::exchange(valueLoaded_, false)) SetValue(value_);
}

void TsDecimalSpinEdit::FormatText() {
    if (textChanging_) return;
    // Rewrites the text from value_ without raising a change event.
    SetTextQuietly(fw::FloatToStrF(CheckValue(value_), fw::ffFixed, 18, decimalPlaces_));
}

void TsDecimalSpinEdit::SetDecimalPlaces(int V) {
    if (decimalPlaces_ == V) return;
    decimalPlaces_ = V;
    // Writing the value again renders it with the new number of decimals. Outside loading this
    // also raises OnChange, even if the number is the same.
    SetValue(CheckValue(Value()));
}

void TsDecimalSpinEdit::CreateWnd() {
    TsBaseSpinEdit::CreateWnd();
    // The stored number exists before the window does, so its formatted text is put in as soon as
    // there is one.
    FormatText();
}

void TsDecimalSpinEdit::UpClick(fw::TObject*) {
    if (ClickSteps(true)) SetValue(Value() + increment_);
}

void TsDecimalSpinEdit::DownClick(fw::TObject*) {
    if (ClickSteps(false)) SetValue(Value() - increment_);
}

bool TsDecimalSpinEdit::IsValidChar(char& Key) {
    if (Key == '\b' || Key == 27) return false;
    if (Key == '\r') {
        Key = 0;
        return false;
    }
    const bool isSep =
        useSystemDecSeparator_ ? Key == fw::FormatSettings.DecimalSeparator : (Key == ',' || Key == '.');
    const bool isSign = Key == '+' || Key == '-';
    bool valid = isSep || isSign || IsDigit(Key) || static_cast<unsigned char>(Key) < 32;
    const std::string text = Text();
    if (valid && isSep) {
        // The separator must be allowed by the decimal places and not be in the text already.
        if (decimalPlaces_ <= 0 || text.find(Key) != std::string::npos) {
            valid = false;
        } else {
            // No separator before a sign.
            const std::size_t start = static_cast<std::size_t>(std::max(0, SelStart()));
            // With "-5" and the caret at 0, a separator would give ".-5", so it is refused; after
            // the sign it is accepted.
            if (start < text.size() && text.find_first_of("+-", start) != std::string::npos) valid = false;
        }
    }
    // A sign is accepted only at the very start and only if the text has none yet.
    if (valid && isSign && (SelStart() != 0 || text.find_first_of("+-") != std::string::npos)) valid = false;
    if (!EditorEnabled()) valid = false;
    if (!valid) Key = 0;
    return valid;
}

namespace {

// A text on the way to a number: a sign, a separator or both, nothing else.
bool IsUnfinishedNumber(const std::string& Text) {
    // Two characters are enough for a sign and a separator: "-" and "-." are unfinished, "-5" is
    // not.
    return !Text.empty() && Text.size() <= 2 && Text.find_first_not_of("+-.,") == std::string::npos;
}

}  // namespace

void TsDecimalSpinEdit::Change() {
    if (!Loading(this) && !valueChanging_) {
        // While this is set, SetValue stores the parsed number and leaves the typed text alone.
        // The guard ends before the inherited Change below, so a change handler reads the stored,
        // limited number: with limits of 0 and 50 and "500" typed, it gets 50.
        TFlagGuard guard(textChanging_);
        const std::string t = Text();
        // A sign or separator typed first is no error: the value waits for the digits.
        if (t.empty())
            SetValue(0);
        else if (!IsUnfinishedNumber(t))
            SetValue(fw::StrToFloat(t));
    }
    if (!valueChanging_) TsBaseSpinEdit::Change();
}

bool TsDecimalSpinEdit::WheelStep(int Notches) {
    SetValue(Value() + Notches * increment_);
    return true;
}

void TsDecimalSpinEdit::WndProc(fw::TMessage& m) {
    if (!fw::Survives(this, [&] { TsBaseSpinEdit::WndProc(m); })) return;
    if (m.Msg == fw::CM_EXIT) {
        if (CheckValue(Value()) != Value()) SetValue(Value());
        // Puts the text into its final form on leaving: "1.5" becomes "1.50", and a lone sign
        // gives way to the last stored number.
        FormatText();
    }
}

void TsDecimalSpinEdit::Publish(fw::TPublisher<TsDecimalSpinEdit>& p) {
    p.Float("Value", &TsDecimalSpinEdit::Value, &TsDecimalSpinEdit::SetValue);
    p.Float("MinValue", &TsDecimalSpinEdit::MinValue, &TsDecimalSpinEdit::SetMinValue);
    p.Float("MaxValue", &TsDecimalSpinEdit::MaxValue, &TsDecimalSpinEdit::SetMaxValue);
    p.Float("Increment", &TsDecimalSpinEdit::Increment, &TsDecimalSpinEdit::SetIncrement);
    p.Int("DecimalPlaces", &TsDecimalSpinEdit::DecimalPlaces, &TsDecimalSpinEdit::SetDecimalPlaces)
        .SetDefault(2);
    p.Bool("UseSystemDecSeparator", &TsDecimalSpinEdit::UseSystemDecSeparator,
           &TsDecimalSpinEdit::SetUseSystemDecSeparator)
        .SetDefault(1);
}

// ---- TsTimePicker ----------------------------------------------------------------------------------------

TsTimePicker::TsTimePicker(fw::TComponent* AOwner) : TsBaseSpinEdit(AOwner) {
    SetText(EmptyText());
}

// Uses the three stored fields, not the text: 9, 5 and 7 give "09:05:07", or "09:05" without
// seconds.
std::string TsTimePicker::ValueText() const {
    char buf[16];
    if (showSeconds_)
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hour_, min_, second_);
    else
        std::snprintf(buf, sizeof buf, "%02d:%02d", hour_, min_);
    return buf;
}

// Keeps hours, minutes and seconds and drops the milliseconds. While loading, the text waits for
// Loaded, since ShowSeconds may be read after the value.
void TsTimePicker::SetValue(fw::TDateTime V) {
    int h = 0, m = 0, s = 0, ms = 0;
    fw::DecodeTime(V, h, m, s, ms);
    hour_ = h;
    min_ = m;
    second_ = s;
    if (Loading(this))
        valueLoaded_ = true;
    else
        SetText(ValueText());
}

fw::TDateTime TsTimePicker::Value() const {
    const std::string t = Text();
    // Only a text of full length is read. An incomplete or unreadable time gives 0, which a caller
    // cannot tell from midnight.
    if (static_cast<int>(t.size()) != TextLength()) return 0;
    auto part = [&](std::size_t at) {
        int v = 0;
        return fw::TryStrToInt(t.substr(at, 2), v) ? v : -1;
    };
    // The parts of "HH:MM:SS" begin at index 0, 3 and 6.
    const int h = part(0), m = part(3), s = showSeconds_ ? part(6) : 0;
    if (h < 0 || m < 0 || s < 0 || h > 23 || m > 59 || s > 59) return 0;
    return fw::EncodeTime(h, m, s, 0);
}

// Refills the stored fields from the text, so that a step starts from what the user typed. Unlike
// Value, it takes an unreadable part as 0 and keeps the others.
void TsTimePicker::DecodeValue() {
    const std::string t = Text();
    auto part = [&](std::size_t at) {
        int v = 0;
        return at + 2 <= t.size() && fw::TryStrToInt(t.substr(at, 2), v) ? v : 0;
    };
    hour_ = part(0);
    min_ = part(3);
    second_ = showSeconds_ && static_cast<int>(t.size()) == TextLength() ? part(6) : 0;
}

// Wraps around the day, or the half day in 12-hour mode: 24 becomes 0 and -1 becomes 23, or with a
// modulus of 12, 12 becomes 0 and -1 becomes 11.
void TsTimePicker::SetHour(int H) {
    while (H >= hourModulus_) H -= hourModulus_;
    while (H < 0) H += hourModulus_;
    hour_ = H;
}

// Carries at most one hour, which is enough for steps of 1: a minute after 23:59 is 00:00, and a
// minute before 00:00 is 23:59.
void TsTimePicker::SetMin(int M) {
    if (M > 59) {
        SetHour(hour_ + 1);
        M -= 60;
    } else if (M < 0) {
        SetHour(hour_ - 1);
        M += 60;
    }
    min_ = M;
}

// A carry goes on through SetMin to the hours: 10:59:59 plus one second is 11:00:00.
void TsTimePicker::SetSec(int S) {
    if (S > 59) {
        SetMin(min_ + 1);
        S -= 60;
    } else if (S < 0) {
        SetMin(min_ - 1);
        S += 60;
    }
    second_ = S;
}

TmvTimePortion TsTimePicker::Portion() {
    // The caret directly after a part still belongs to that part: index 2, before the first colon,
    // means hours, and index 5 means minutes.
    const int s = SelStart();
    if (s < 3) return tvHours;
    if (s < 6) return tvMinutes;
    return tvSeconds;
}

void TsTimePicker::Step(int Delta) {
    if (ReadOnly()) {
        if (doBeep_) win::MessageBeep(0);
        return;
    }
    if (static_cast<int>(Text().size()) != TextLength()) return;
    DecodeValue();
    // Taken before the text is replaced, because SetText may move the caret. Without seconds the
    // choice is capped at minutes, which relies on the order of the enumeration.
    const TmvTimePortion portion = showSeconds_ ? Portion() : std::min(Portion(), tvMinutes);
    switch (portion) {
        case tvHours:
            SetHour(hour_ + Delta);
            break;
        case tvMinutes:
            SetMin(min_ + Delta);
            break;
        case tvSeconds:
            SetSec(second_ + Delta);
            break;
    }
    // OnChange may free the picker.
    if (!fw::Survives(this, [&] { SetText(ValueText()); }) || Loading(this)) return;
    // Selects the two digits just changed, so the next step hits the same part. For minutes the
    // selection starts at index 3 and pos_ becomes 5, the second minute digit.
    const int start = portion == tvHours ? 0 : portion == tvMinutes ? 3 : 6;
    SetSelStart(start);
    SetSelLength(2);
    pos_ = start + 2;
}

void TsTimePicker::UpClick(fw::TObject*) {
    Arrow(true);
}

void TsTimePicker::DownClick(fw::TObject*) {
    Arrow(false);
}

void TsTimePicker::Arrow(bool Up) {
    // As on the other spin editors, an assigned click event runs instead of the step; a read-only
    // picker raises none (Step refuses it, with the beep DoBeep asks for).
    fw::TNotifyEvent& event = Up ? OnUpClick : OnDownClick;
    if (!ReadOnly() && event.Assigned()) {
        event(this);
        return;
    }
    Step(Up ? 1 : -1);
}

void TsTimePicker::SetPos(int P, bool Highlight) {
    // pos_ counts characters from 1, which puts the colons at 3 and 6. A colon is never the target
    // here: 3 goes back to 2, and 6 to 5.
    pos_ = (P == 3 || P == 6) ? P - 1 : P;
    if (Highlight) HighlightPos(pos_);
}

void TsTimePicker::HighlightPos(int P) {
    if (Loading(this) || HasState(fw::csDesigning) || !Visible()) return;
    SetSelStart(P - 1);
    SetSelLength(1);
}

void TsTimePicker::IncPos() {
    // Skips the colon going right, from 2 to 4 and from 5 to 7, and stays on the last digit at the
    // end of the text.
    SetPos(std::min(TextLength(), pos_ + 1 + ((pos_ == 2 || pos_ == 5) ? 1 : 0)), true);
}

void TsTimePicker::ReplaceAtPos(int P, char Ch) {
    std::string t = Text();
    // P counts from 1. A place outside the text changes nothing, which covers the value
    // TextLength() + 1 that Loaded may store in pos_.
    if (!EditorEnabled() || static_cast<int>(t.size()) < P || P < 1) return;
    t[static_cast<std::size_t>(P - 1)] = Ch;
    // Setting the text may reset the selection, so it is saved first and put back afterwards.
    const int start = SelStart(), length = SelLength();
    SetText(t);
    SetSelStart(start);
    SetSelLength(length);
}

bool TsTimePicker::WholeTextSelected() {
    const int n = static_cast<int>(Text().size());
    return n > 0 && SelStart() == 0 && SelLength() == n;
}

bool TsTimePicker::IsValidChar(char& Key) {
    if (!EditorEnabled() || Key == 0 || Key == '\r' || Key == 27) {
        Key = 0;
        return false;
    }
    if (!IsDigit(Key)) {
        Key = 0;
        return false;
    }
    const std::string t = Text();
    const int p = pos_;
    if (p == 1 || p == 2 || p == 4 || p == 5 || p == 7 || p == 8) {
        const bool first = p == 1 || p == 4 || p == 7;
        // Index of the other digit of the same pair. For the first digit of a pair, pos_ counted
        // from 1 is already the index of its neighbour counted from 0; for the second digit the
        // neighbour is two less.
        const std::size_t other = static_cast<std::size_t>(first ? p : p - 2);  // 0-based index
        const char o = other < t.size() && IsDigit(t[other]) ? t[other] : '0';
        const int number = first ? (Key - '0') * 10 + (o - '0') : (o - '0') * 10 + (Key - '0');
        const int limit = p <= 2 ? 24 : 60;
        // Tests the pair as it would read afterwards: in "19:00" a 2 at position 1 would give 29
        // and is refused, while in "13:00" it gives 23 and is accepted.
        if (number >= limit) {
            Key = 0;
            return false;
        }
    }
    return true;
}

void TsTimePicker::KeyPress(char& Key) {
    char probe = Key;
    if (!IsValidChar(probe)) {
        Key = 0;
        if (doBeep_) win::MessageBeep(0);
        return;
    }
    // With everything selected, typing starts over at the first digit. The inherited KeyPress then
    // tests the digit again, now against this new position.
    if (WholeTextSelected()) SetPos(1, true);
    TsBaseSpinEdit::KeyPress(Key);
    // A handler or the second test may have cleared the digit: nothing is written then.
    if (Key != 0) {
        ReplaceAtPos(pos_, Key);
        // The digit has been written over the old one; clearing the key keeps the edit from
        // inserting it a second time.
        Key = 0;
        IncPos();
    }
}

void TsTimePicker::KeyDown(win::WORD& Key, fw::TShiftState Shift) {
    const bool mods = (Shift & (fw::ssShift | fw::ssCtrl | fw::ssAlt)) != 0;
    if ((Key == win::VK_BACK || Key == win::VK_DELETE) && WholeTextSelected()) {
        SetSelLength(0);
        SetSelStart(0);
        SetText(EmptyText());
        SetPos(1, true);
    } else if (Key == win::VK_BACK || Key == win::VK_DELETE) {
        // The text keeps its fixed length, so deleting a digit writes a 0 in its place. Backspace
        // then moves left by handling a Left key, and Delete stays on the same digit.
        ReplaceAtPos(pos_, '0');
        if (Key == win::VK_BACK) {
            win::WORD left = win::VK_LEFT;
            KeyDown(left, Shift);
        } else {
            HighlightPos(pos_);
        }
    }
    switch (Key) {
        case win::VK_LEFT:
            // With a modifier only pos_ moves, one character at a time and without a new
            // selection. Without one, the colon is skipped, from 4 to 2 and from 7 to 5, and the
            // digit is selected.
            if (mods) {
                pos_ = std::max(1, pos_ - 1);
            } else {
                SetPos(std::max(1, pos_ - 1 - ((pos_ == 4 || pos_ == 7) ? 1 : 0)), true);
            }
            break;
        case win::VK_RIGHT:
            if (mods) {
                pos_ = std::min(TextLength(), pos_ + 1);
            } else {
                IncPos();
            }
            break;
        case win::VK_UP:
        case win::VK_DOWN:
            // The step raises OnChange, which may free the picker: the key is then done with.
            if (!fw::Survives(this, [&] { Key == win::VK_UP ? UpClick(this) : DownClick(this); })) {
                Key = 0;
                return;
            }
            break;
        case win::VK_END:
            pos_ = TextLength();
            // With a modifier the key is left uncleared, so the edit can still act on it;
            // otherwise the last digit is selected here and the key is used up.
            if (!mods) {
                SetSelStart(TextLength() - 1);
                SetSelLength(1);
                Key = 0;
            }
            break;
        case win::VK_HOME:
            if (!mods) {
                SetSelStart(0);
                SetSelLength(1);
                Key = 0;
            } else {
                // Uses the old position, so it has to come before pos_ is set to 1 below.
                SetSelStart(pos_);
            }
            pos_ = 1;
            break;
        default:
            break;
    }
    switch (Key) {
        case win::VK_BACK:
        case win::VK_SPACE:
        case win::VK_LEFT:
        case win::VK_UP:
        case win::VK_RIGHT:
        case win::VK_DOWN:
        case win::VK_DELETE:
            Key = 0;
            break;
        default:
            break;
    }
    // The arrow keys were handled here (and cleared): the base class does not step again.
    TsBaseSpinEdit::KeyDown(Key, Shift);
}

void TsTimePicker::MouseUp(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) {
    TsBaseSpinEdit::MouseUp(Button, Shift, X, Y);
    // A plain click selects the digit after the caret, moving off a colon: caret index 2 gives
    // position 3 and so 2, and a click behind the last digit selects that digit. A selection made
    // by dragging is kept.
    if (SelLength() == 0) SetPos(std::min(SelStart() + 1, TextLength()), true);
}

void TsTimePicker::Loaded() {
    TsBaseSpinEdit::Loaded();
    // Written first, because the position and selection below depend on the text. The flag is set
    // by a SetValue during loading.
    if (std::exchange(valueLoaded_, false)) SetText(ValueText());
    if (WholeTextSelected())
        pos_ = TextLength() + 1;
    else
        SetPos(1, true);
    if (Text().empty()) SetText(EmptyText());
}

void TsTimePicker::SetShowSeconds(bool V) {
    if (showSeconds_ == V) return;
    // The time must be read while the flag still matches the text's length, since Value returns 0
    // for any other length. Turning seconds off shortens "12:34:56" to "12:34", and turning them
    // on again gives "12:34:00".
    const fw::TDateTime v = Value();
    showSeconds_ = V;
    SetValue(v);
    if (Visible() && !Loading(this)) Invalidate();
}

void TsTimePicker::SetUse12Hour(bool V) {
    use12Hour_ = V;
    // Affects only how hours wrap in SetHour; the text is not rewritten. An hour of 13 stays on
    // show until a step, which turns it into 2 when going up.
    hourModulus_ = V ? 12 : 24;
}

void TsTimePicker::WndProc(fw::TMessage& m) {
    if (!fw::Survives(this, [&] { TsBaseSpinEdit::WndProc(m); })) return;
    if (m.Msg == fw::CM_EXIT) {
        const fw::TDateTime v = Value();
        // Writes only when CheckValue gives another time, so a time it accepts leaves the text
        // untouched on exit.
        if (CheckValue(v) != v) SetValue(CheckValue(v));
    }
}

void TsTimePicker::Publish(fw::TPublisher<TsTimePicker>& p) {
    // Value, Date and Time are three names for the same pair of accessors, so when a description
    // sets several of them, the last one read decides.
    p.Float("Value", &TsTimePicker::Value, &TsTimePicker::SetValue);
    p.Float("Date", &TsTimePicker::Value, &TsTimePicker::SetValue);
    p.Float("Time", &TsTimePicker::Value, &TsTimePicker::SetValue);
    p.Bool("ShowSeconds", &TsTimePicker::ShowSeconds, &TsTimePicker::SetShowSeconds).SetDefault(1);
    p.Bool("Use12Hour", &TsTimePicker::Use12Hour, &TsTimePicker::SetUse12Hour).SetDefault(0);
    p.Bool("DoBeep", &TsTimePicker::DoBeep, &TsTimePicker::SetDoBeep).SetDefault(0);
}

void RegisterSpinEdits() {
    // Registers the classes that can be made by name. TsBaseSpinEdit is left out, as it only
    // serves as the common base of the three editors.
    fw::RegisterClasses<TsSpinButton, TsSpinEdit, TsDecimalSpinEdit, TsTimePicker>();
}

}  // namespace skin
