/*
 * Builds a masked edit that carries a child button at its right edge and can drop a popup window
 * under itself. The button owns neither its glyph nor its background: for each paint it borrows an
 * image from the edit's glyph settings or the built-in list, and it copies its backdrop out of the
 * edit's cache, so the edit's cache must be current first. A click or the click key runs through
 * DoClick to ButtonClick, which fires the event and then toggles the popup. Whatever changes the
 * window, its size, its font or the button leads back to SetEditRect, which keeps the text clear
 * of the button. Event handlers may free the edit, so calls that reach them are wrapped in
 * Survives and members are left alone afterwards.
 */
#include "skin/controls/combo_edit.h"

#include <algorithm>
#include <string>

#include "framework/rtl/formstream.h"
#include "framework/rtl/free_watch.h"
#include "platform/controls/edit.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/utf8.h"
#include "platform/win/winuser.h"
#include "skin/controls/skinned_control.h"
#include "skin/controls/skinned_edit.h"
#include "skin/core/core_state.h"
#include "skin/core/messages.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/graphics/alpha_image_list.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/text_paint.h"

namespace skin {

// ---- The edit button ---------------------------------------------------------------------------------

TsEditButton::TsEditButton(TsCustomComboEdit* AOwner) : TsSpeedButton(AOwner), ownerEdit_(AOwner) {
    SkinData()->SetSkinSection("SPEEDBUTTON_SMALL");
    SetDisabledGlyphKind(dgBlended);
    SetCursor(fw::crArrow);
    SetAlign(fw::alRight);
    SetWidth(22);
    SetShowCaption(false);
    SetAnimatEvents(AnimatEventBit(aeMouseEnter) | AnimatEventBit(aeMouseLeave));
}

// The base class handles the message first, so the button's own hover state is already up to date
// when the edit is redrawn.
void TsEditButton::WndProc(fw::TMessage& m) {
    TsSpeedButton::WndProc(m);
    // The edit looks hot while the mouse is over its button: its frame and background follow.
    if ((m.Msg == fw::CM_MOUSEENTER || m.Msg == fw::CM_MOUSELEAVE) && ownerEdit_->HandleAllocated() &&
        ownerEdit_->SkinData()->Skinned() && !HasState(fw::csDestroying)) {
        // Without this mark the redraw would copy the edit's old cache, still showing the former
        // hover look. RDW_FRAME is needed as well, because the border lies outside the client
        // area.
        ownerEdit_->SkinData()->BackgroundStale = true;
        win::RedrawWindow(ownerEdit_->Handle(), nullptr, nullptr,
                          win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_ERASE);
    }
}

// Gives 0 while there are no glyph settings, which happens during construction (the button is made
// before them) and during destruction (they are freed before the button).
int TsEditButton::GlyphWidth() {
    return ownerEdit_->GlyphMode() != nullptr ? ownerEdit_->GlyphMode()->Width() : 0;
}

int TsEditButton::GlyphHeight() {
    return ownerEdit_->GlyphMode() != nullptr ? ownerEdit_->GlyphMode()->Height() : 0;
}

// Lends the button its image for one paint. A caller pairs it with EndInitGlyph, which takes the
// image list away again, so the button holds no list between paints. While the control is loading
// or being created nothing is lent.
void TsEditButton::BeginInitGlyph() {
    if (HasState(fw::csLoading) || (ControlState() & fw::csCreating) != 0) return;
    TsGlyphMode* mode = ownerEdit_->GlyphMode();
    if (mode == nullptr) return;
    // The setters below would otherwise count as ordinary property changes in the middle of a
    // paint; the flag stays up until the glyph is completely set.
    SkinData()->StateFlags |= ssInUpdate;
    fw::TCustomImageList* own = mode->Images();
    // The edit's own list is used only when the normal index lies inside it; this also makes that
    // index a valid fallback for the hot and pressed states.
    if (own != nullptr && mode->ImageIndex() >= 0 && mode->ImageIndex() < own->Count()) {
        SetBlend(mode->Blend());
        SetGrayed(mode->Grayed());
        SetImages(own);
        int index = mode->ImageIndex();
        switch (CurrentState()) {
            case 1:
                index = mode->ImageIndexHot();
                break;
            case 2:
                index = mode->ImageIndexPressed();
                break;
            default:
                break;
        }
        // A hot or pressed index outside the list falls back to the normal image. With 3 images,
        // ImageIndex 1 and ImageIndexHot 5, a hovered button still shows image 1; an index of -1
        // ends the same way.
        if (index < 0 || index >= own->Count()) index = mode->ImageIndex();
        SetImageIndex(index);
        SetNumGlyphs(1);
    } else {
        SetImages(mvResImgList());
        SetImageIndex(ownerEdit_->DefBmpID());
        // A built-in image is treated as a strip of three glyphs, whereas an image from the edit's
        // own list counts as one, its states being separate images.
        SetNumGlyphs(3);
    }
    SkinData()->StateFlags &= static_cast<std::uint16_t>(~ssInUpdate);
}

void TsEditButton::EndInitGlyph() {
    SkinData()->StateFlags |= ssInUpdate;
    SetImages(nullptr);
    SkinData()->StateFlags &= static_cast<std::uint16_t>(~ssInUpdate);
}

// Builds the button's picture in a fixed order: borrow the glyph, size the cache, copy the edit's
// background, draw the glyph on it, give the glyph back, and last blend the result for the
// disabled look.
void TsEditButton::PrepareCache() {
    BeginInitGlyph();
    InitCacheBmp(SkinData());
    fw::TBitmap* cache = SkinData()->CacheBitmap.get();
    TsCtrlSkinData* edit = ownerEdit_->SkinData();
    // The button has no face: the edit's own background (under the frame) shows around the glyph.
    if (edit->BackgroundStale || edit->CacheBitmap == nullptr) ownerEdit_->PrepareCache();
    fw::TBitmap* back = edit->CacheBitmap.get();
    // The button's position counts from the edit's client area, but the edit's cache covers the
    // whole window with its 2-pixel frame. A button at Left 95, Top 0 therefore reads from (97,
    // 2). The disabled blend below uses the same offset.
    win::BitBlt(cache->Canvas()->Handle(), 0, 0, Width(), Height(), back->Canvas()->Handle(), Left() + 2,
                Top() + 2, win::SRCCOPY);
    DrawGlyph();
    SkinData()->BackgroundStale = false;
    EndInitGlyph();
    if (!Enabled())
        BmpDisabledKind(cache, DisabledKind(), ownerEdit_, MakeCacheInfo(back, 2, 2),
                        win::POINT{Left(), Top()});
}

void TsEditButton::Paint() {
    if (Width() <= 0 || Height() <= 0) return;
    if (ownerEdit_->SkinData()->Skinned()) {
        // While an animation runs, only a paint aimed at the edit's print target goes through;
        // other canvases are left untouched.
        if (CoreState().InAnimationProcess && Canvas()->Handle() != ownerEdit_->SkinData()->PrintTarget)
            return;
        TsSpeedButton::Paint();
        return;
    }
    // Without a skin PrepareCache may not be what draws the button, so the glyph is borrowed
    // around the base class's paint instead.
    BeginInitGlyph();
    // OnPaint may delete the button.
    if (!fw::Survives(this, [this] { TsSpeedButton::Paint(); })) return;
    EndInitGlyph();
}

// Lets the edit draw its button into a DC of its own choosing. Skinned, the cache is rebuilt on
// each call, so the picture follows the current hover and pressed state.
void TsEditButton::PaintTo(win::HDC DC, win::POINT P) {
    if (!ownerEdit_->SkinData()->Skinned()) {
        Paint();
        return;
    }
    PrepareCache();
    win::BitBlt(DC, P.x, P.y, Width(), Height(), SkinData()->CacheBitmap->Canvas()->Handle(), 0, 0,
                win::SRCCOPY);
}

// ---- The combo edit ----------------------------------------------------------------------------------

TsCustomComboEdit::TsCustomComboEdit(fw::TComponent* AOwner) : TsMaskEdit(AOwner) {
    SkinData()->CtrlCode = 138;
    button_ = new TsEditButton(this);
    // The button is a real child window of the edit, so its coordinates are the edit's client
    // coordinates; the painting code adds the frame to them.
    button_->SetParent(this);
    button_->SetVisible(true);
    button_->OnClick = fw::TNotifyEvent(this, &TsCustomComboEdit::EditButtonClick);
    // The settings come after the button because they are handed a pointer to it. Code that runs
    // before this point must cope with a null glyphMode_.
    glyphMode_ = std::make_unique<TsGlyphMode>(this);
    glyphMode_->SetBtn(button_);
    SetHeight(21);
    SkinData()->Loaded();
}

TsCustomComboEdit::~TsCustomComboEdit() {
    OnKeyDown = nullptr;
    // The settings hold a pointer to the button, so they go before it. From here on GlyphWidth and
    // InvalidateImpl find them null and do without.
    glyphMode_.reset();
    // The button looks at its edit while it goes: it goes first.
    if (button_ != nullptr) {
        button_->OnClick = nullptr;
        // A component the edit owns: freed here, before the owner frees its components, it leaves
        // the owner's list.
        delete button_;
        button_ = nullptr;
    }
}

void TsCustomComboEdit::Loaded() {
    TsMaskEdit::Loaded();
    SkinData()->Loaded();
    SetEditRect();
}

// A new window starts with the native edit's default text rectangle, so the room for the button
// has to be set aside again, also after RecreateWnd.
void TsCustomComboEdit::CreateWnd() {
    TsMaskEdit::CreateWnd();
    SetEditRect();
}

void TsCustomComboEdit::CreateParams(fw::TCreateParams& Params) {
    TsMaskEdit::CreateParams(Params);
    static constexpr win::DWORD kAlignStyle[] = {0, win::ES_RIGHT, win::ES_CENTER};
    // The native edit honours EM_SETRECTNP only in multi-line mode, so SetEditRect depends on
    // ES_MULTILINE. WS_CLIPCHILDREN keeps the edit from painting over its button. The style table
    // is indexed by the alignment value, in the order left, right, centre.
    Params.Style |= win::ES_MULTILINE | win::WS_CLIPCHILDREN | kAlignStyle[alignment_];
}

void TsCustomComboEdit::Notification(fw::TComponent* AComponent, fw::TOperation Operation) {
    TsMaskEdit::Notification(AComponent, Operation);
    // Removals are also announced while the edit is being built or torn down, when the glyph
    // settings do not exist, hence the null test.
    if (Operation == fw::opRemove && glyphMode_ != nullptr && AComponent != nullptr &&
        AComponent == glyphMode_->Images())
        glyphMode_->SetImages(nullptr);
    if (Operation == fw::opRemove && AComponent != nullptr && AComponent == popupWindow_)
        popupWindow_ = nullptr;
}

// The free notification moves along with the pointer. It is what lets Notification clear
// popupWindow_ when the popup is freed elsewhere, so that DroppedDown never reads a dead window.
void TsCustomComboEdit::SetPopupWindow(fw::TWinControl* Value) {
    if (popupWindow_ == Value) return;
    if (popupWindow_ != nullptr) popupWindow_->RemoveFreeNotification(this);
    popupWindow_ = Value;
    if (popupWindow_ != nullptr) popupWindow_->FreeNotification(this);
}

void TsCustomComboEdit::SetEditRect() {
    if (Parent() == nullptr || !HandleAllocated()) return;
    win::RECT r{};
    win::SendMessage(Handle(), win::EM_GETRECT, 0, reinterpret_cast<win::LPARAM>(&r));
    // The text area is the client area less the button's width. A client width of 117 with a
    // 22-pixel button gives a right edge of 95; with the button hidden the text gets all 117.
    r = win::RECT{0, 0, ClientWidth() - (showButton_ && button_ != nullptr ? button_->Width() : 0),
                  ClientHeight()};
    // EM_SETRECTNP sets the rectangle without a redraw, so this can be called from key, mouse and
    // size handling without flicker.
    win::SendMessage(Handle(), win::EM_SETRECTNP, 0, reinterpret_cast<win::LPARAM>(&r));
    win::SendMessage(Handle(), win::EM_GETRECT, 0, reinterpret_cast<win::LPARAM>(&r));
}

bool TsCustomComboEdit::DroppedDown() const {
    return popupWindow_ != nullptr && popupWindow_->Visible();
}

// ---- Properties --------------------------------------------------------------------------------------

void TsCustomComboEdit::SetReadOnly(bool Value) {
    if (readOnly_ == Value) return;
    readOnly_ = Value;
    // Either condition alone locks the native edit: clearing ReadOnly while DirectInput is off
    // still leaves it read-only. The call is qualified because this class's own SetReadOnly hides
    // the inherited one.
    fw::TCustomEdit::SetReadOnly(Value || !directInput_);
}

void TsCustomComboEdit::SetDirectInput(bool Value) {
    fw::TCustomEdit::SetReadOnly(!Value || readOnly_);
    directInput_ = Value;
}

void TsCustomComboEdit::SetAlignment(fw::TAlignment Value) {
    if (alignment_ == Value) return;
    alignment_ = Value;
    SkinData()->Invalidate();
    // The alignment is a window style chosen in CreateParams, so an existing window must be made
    // anew to show it.
    if (HandleAllocated()) RecreateWnd();
}

void TsCustomComboEdit::SetShowButton(bool Value) {
    if (showButton_ == Value) return;
    showButton_ = Value;
    Invalidate();
    SetEditRect();
}

void TsCustomComboEdit::InvalidateImpl() {
    TsMaskEdit::InvalidateImpl();
    // The base class can get here before the button and its settings exist, or after they are
    // gone.
    if (button_ == nullptr || glyphMode_ == nullptr) return;
    if (!CoreState().RestrictDrawing) button_->SkinData()->BackgroundStale = true;
    // Brings the button in line with showButton_. The visibility tests keep it from being given a
    // parent again on each repaint; a hidden button is detached from the edit and its width set to
    // 0.
    if (showButton_) {
        button_->SetWidth(glyphMode_->Width());
        if (!button_->Visible()) {
            button_->SetVisible(true);
            button_->SetParent(this);
        }
    } else if (button_->Visible()) {
        button_->SetVisible(false);
        button_->SetParent(nullptr);
        button_->SetWidth(0);
    }
    glyphMode_->Invalidate();
}

// A hovered or active button counts for the edit too, so the frame does not drop back to its
// normal look when the mouse moves from the text onto the button.
bool TsCustomComboEdit::IsActive() const {
    if (TsMaskEdit::IsActive()) return true;
    return button_ != nullptr && (button_->SkinData()->Hovered || ControlIsActive(button_->SkinData()));
}

// ---- Clicks and the popup ----------------------------------------------------------------------------

void TsCustomComboEdit::ButtonClick() {
    // OnButtonClick may free the edit.
    if (OnButtonClick.Assigned() && !fw::Survives(this, [this] { OnButtonClick(this); })) return;
    // The popup's state is tested after the event handler has run, so a handler that opens or
    // closes the popup itself decides which branch is taken.
    if (DroppedDown())
        PopupWindowClose();
    else
        PopupWindowShow();
}

void TsCustomComboEdit::EditButtonClick(fw::TObject*) {
    DoClick();
}

// Tests the plain flag, while PopupWindowShow asks the virtual GetReadOnly. A descendant that adds
// a condition there keeps its popup shut, yet OnButtonClick still fires.
void TsCustomComboEdit::DoClick() {
    if (!readOnly_) ButtonClick();
}

void TsCustomComboEdit::PopupWindowClose() {
    if (popupWindow_ == nullptr || !popupWindow_->Visible()) return;
    // A form is closed rather than hidden, so that its own close handling runs.
    if (auto* form = dynamic_cast<fw::TCustomForm*>(popupWindow_))
        form->Close();
    else
        popupWindow_->SetVisible(false);
}

void TsCustomComboEdit::SelectAll() {
    if (!Text().empty() && HandleAllocated()) win::SendMessage(Handle(), win::EM_SETSEL, 0, -1);
}

// Places the popup below the edit, or above it when there is no room. With the edit at screen
// (900, 740), 120 by 21, a popup of 197 by 166 and a desktop of 1024 by 768, the bottom would be
// 761 + 166 = 927, so y becomes 740 - 166 = 574. Right-aligned, x is 900 + 120 - 197 = 823.
void TsCustomComboEdit::PopupWindowShow() {
    if (popupWindow_ == nullptr || GetReadOnly() || DroppedDown()) return;
    popupWindow_->SetVisible(false);
    const int pw = popupWidth_, ph = popupHeight_;
    popupWindow_->SetBounds(popupWindow_->Left(), popupWindow_->Top(), pw, ph);
    win::POINT p{Left(), Top()};
    // Left and Top are relative to the parent, while the popup is placed in screen coordinates.
    if (Parent() != nullptr) p = Parent()->ClientToScreen(p);
    const int desktopLeft = 0;
    const int desktopWidth = fw::Screen != nullptr ? fw::Screen->DesktopWidth() : 0;
    const int desktopHeight = fw::Screen != nullptr ? fw::Screen->DesktopHeight() : 0;
    int y = p.y + Height();
    if (desktopHeight < y + ph) y = p.y - ph;
    int x = 0;
    if (popupAlign_ == pwaRight) {
        x = p.x + Width() - pw;
        // Lining up the right edges can push the popup off the left side: an edit at 50, 120 wide,
        // gives 50 + 120 - 197 = -27, so the left edges are lined up instead. The other alignment
        // does the reverse at the right side.
        if (x < desktopLeft) x = p.x;
    } else {
        x = p.x;
        if (desktopWidth < x + pw) x = p.x + Width() - pw;
    }
    // Catches what switching edges could not cure, such as an edit that itself sticks out of the
    // desktop.
    if (x < desktopLeft)
        x = desktopLeft;
    else if (x + pw > desktopWidth)
        x = desktopWidth - pw;
    if (fw::TCustomForm* parentForm = fw::GetParentForm(this)) {
        auto* popupForm = dynamic_cast<fw::TCustomForm*>(popupWindow_);
        // An ordinary window would open underneath a stay-on-top form, so the popup takes over
        // that style.
        if (popupForm != nullptr && parentForm->FormStyle() == fw::fsStayOnTop)
            popupForm->SetFormStyle(fw::fsStayOnTop);
        // Placed and shown above the program's forms.
        win::SetWindowPos(popupWindow_->Handle(), win::HWND_TOP, x, y, pw, ph, win::SWP_SHOWWINDOW);
    } else {
        popupWindow_->SetBounds(x, y, pw, ph);
    }
    // SetWindowPos shows only the native window; DroppedDown reads the framework's Visible, which
    // must agree with it.
    popupWindow_->SetVisible(true);
}

void TsCustomComboEdit::CancelMode(fw::TControl* Sender) {
    // The button is exempt because its click toggles the popup. Closing here first would make that
    // same click open it again.
    if (Sender == this || Sender == button_ || Sender == popupWindow_) return;
    if (Sender != nullptr && popupWindow_ != nullptr) {
        // A control anywhere inside the popup belongs to it, so the chain of parents is searched
        // before closing.
        for (fw::TControl* c = Sender->Parent(); c != nullptr; c = c->Parent())
            if (c == popupWindow_) return;
    }
    PopupWindowClose();
}

// ---- Keyboard and mouse ------------------------------------------------------------------------------

void TsCustomComboEdit::KeyDown(win::WORD& Key, fw::TShiftState Shift) {
    // OnKeyDown may free the edit.
    if (!fw::Survives(this, [&] { TsMaskEdit::KeyDown(Key, Shift); })) return;
    // A key the handler set to 0 is already used up. With a glyph width of 0 there is nothing to
    // click, and the key passes on as usual.
    if (Key != 0 && fw::ShortCut(Key, Shift) == clickKey_ && glyphMode_->Width() > 0) {
        // The click's handler may free the edit: the key is used up all the same.
        const bool gone = !fw::Survives(this, [this] { EditButtonClick(this); });
        // Key belongs to the caller, so it can still be written when the edit is gone; members
        // cannot, hence the return before SetEditRect.
        Key = 0;
        if (gone) return;
    }
    SetEditRect();
}

void TsCustomComboEdit::KeyPress(char& Key) {
    // A multi-line edit keeps Enter and Esc for itself, so the form's default and cancel buttons
    // would not react unless the keys were passed on as a dialog key.
    if (Key == '\r' || Key == '\x1b') {
        if (fw::TCustomForm* form = fw::GetParentForm(this))
            form->Perform(fw::CM_DIALOGKEY,
                          static_cast<win::WPARAM>(Key == '\r' ? win::VK_RETURN : win::VK_ESCAPE), 0);
    }
    if (Key == '\r') {
        TsMaskEdit::KeyPress(Key);
        // The base class still sees Enter, but the native edit must not, or it would insert a line
        // break.
        Key = 0;
        return;
    }
    TsMaskEdit::KeyPress(Key);
}

void TsCustomComboEdit::MouseDown(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) {
    if (!CoreState().RestrictDrawing) SkinData()->BackgroundStale = true;
    // OnMouseDown may free the edit.
    if (!fw::Survives(this, [&] { TsMaskEdit::MouseDown(Button, Shift, X, Y); })) return;
    // A press in the text area closes an open popup; presses on the button go to the button's own
    // window and do not come here.
    PopupWindowClose();
    SetEditRect();
}

void TsCustomComboEdit::Change() {
    // While the popup is open, text changes are not reported through the base class, so its change
    // handling stays quiet for them.
    if (!DroppedDown()) TsMaskEdit::Change();
}

// ---- Painting ----------------------------------------------------------------------------------------

void TsCustomComboEdit::OurPaintHandler(win::HDC DC) {
    if (!HandleAllocated()) return;
    win::PAINTSTRUCT ps{};
    // Inside an animation the paint goes to a given DC and does not answer WM_PAINT, so the
    // window's update region is left alone.
    const bool bracket = !CoreState().InAnimationProcess;
    if (bracket) win::BeginPaint(Handle(), &ps);
    {
        TWindowDC dc(Handle(), DC);
        TsCtrlSkinData* data = SkinData();
        if (data->Skinned()) {
            data->SetUpdating(data->GetUpdating());
            if (!data->UpdatingFlag) {
                RefreshClipped(data, this);
                if (data->BackgroundStale) PrepareCache();
                UpdateCorners(data, 0);
                CopyCacheTo(dc.DC(), data, Width(), Height());
                // An active edit leaves its button to PaintBorder, which draws it when IsActive
                // holds. A paint onto the print target draws it here in either case.
                if ((!ControlIsActive(data) || dc.DC() == data->PrintTarget) && button_->Visible())
                    button_->PaintTo(dc.DC(), win::POINT{button_->Left() + 2, button_->Top() + 2});
            }
        } else {
            PrepareCache();
            // Leaves 3 pixels free on each side for the frame: a window of 121 by 21 gets an area
            // of 115 by 15.
            win::BitBlt(dc.DC(), 3, 3, Width() - 6, Height() - 6, data->CacheBitmap->Canvas()->Handle(), 3, 3,
                        win::SRCCOPY);
            if (button_->Visible()) button_->Repaint();
        }
    }
    if (bracket) win::EndPaint(Handle(), &ps);
}

void TsCustomComboEdit::PaintBorder(win::HDC DC) {
    fw::TWinControl* parent = Parent();
    // A window that is hidden, half created or in the middle of an update has no frame worth
    // drawing, and its cache may not be ready.
    if (parent == nullptr || !Visible() || !parent->Visible() || (ControlState() & fw::csCreating) != 0 ||
        SkinData()->GetUpdating() || !HandleAllocated())
        return;
    TWindowDC dc(Handle(), DC);
    TsCtrlSkinData* data = SkinData();
    if (data->BackgroundStale) PrepareCache();
    UpdateCorners(data, 0);
    BitBltBorder(dc.DC(), 0, 0, Width(), Height(), data->CacheBitmap->Canvas()->Handle(), 0, 0, 2);
    if (IsActive() && button_->Visible())
        button_->PaintTo(dc.DC(), win::POINT{button_->Left() + 2, button_->Top() + 2});
}

void TsCustomComboEdit::PaintText() {
    std::string text = EditText();
    if (text.empty()) return;
    fw::TCanvas* canvas = SkinData()->CacheBitmap->Canvas();
    canvas->Font()->Assign(Font());
    const int b = BorderWidth();
    // The mask is as long as the number of characters, not bytes: a two-byte UTF-8 letter shows as
    // one mask character.
    if (PasswordChar() != 0) mvFillString(text, static_cast<int>(win::utf8::Count(text)), PasswordChar());
    // Sets aside the same button width as SetEditRect, so the text does not shift when the native
    // edit takes over the drawing.
    const win::RECT r{b, b, Width() - b - (showButton_ && button_ != nullptr ? button_->Width() : 0),
                      Height() - b};
    // DT_NOPREFIX shows an ampersand as typed instead of turning it into an underline.
    mvWriteTextEx(canvas, &text, Enabled() || SkinData()->Skinned(), r,
                  GetStringFlags(this, alignment_) | win::DT_NOPREFIX, SkinData(),
                  ControlIsActive(SkinData()));
}

void TsCustomComboEdit::PrintTo(win::HDC DC) {
    TsCtrlSkinData* data = SkinData();
    data->SetUpdating(false);
    if (data->BackgroundStale) PrepareCache();
    UpdateCorners(data, 0);
    const bool shown = button_->Visible();
    // Hidden for the moment so that OurPaintHandler skips it; the button is then drawn once, after
    // the border, and its visibility is put back at the end.
    button_->SetVisible(false);
    OurPaintHandler(DC);
    fw::TBitmap* cache = data->CacheBitmap.get();
    const int frame = EditFrameWidth(this);
    BitBltBorder(DC, 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0, frame);
    if (showButton_) button_->PaintTo(DC, win::POINT{button_->Left() + 2, button_->Top() + 2});
    button_->SetVisible(shown);
}

// ---- Messages ----------------------------------------------------------------------------------------

void TsCustomComboEdit::WndProc(fw::TMessage& m) {
    TsCtrlSkinData* data = SkinData();
    const bool skinned = data != nullptr && data->Skinned();
    switch (m.Msg) {
        case win::WM_ERASEBKGND:
            if (skinned && HandleAllocated() && win::IsWindowVisible(Handle())) {
                data->SetUpdating(data->GetUpdating());
                if (data->UpdatingFlag) return;
            }
            break;
        case win::WM_PRINT:
            if (skinned) {
                PrintTo(reinterpret_cast<win::HDC>(m.WParam));
                return;
            }
            break;
        case win::WM_GETDLGCODE:
            // Like a multi-line edit it wants Enter and Esc: KeyPress hands them to the form.
            TsMaskEdit::WndProc(m);
            // Added after the base class has answered, so the flags it returned are kept.
            m.Result |= win::DLGC_WANTALLKEYS;
            return;
        case win::WM_PASTE:
        case win::WM_CUT:
            // Both commands change the text, so they stop here when typing is not allowed; copying
            // is not affected.
            if (!directInput_ || readOnly_) return;
            break;
        case fw::CM_CANCELMODE:
            CancelMode(reinterpret_cast<fw::TControl*>(m.LParam));
            break;
        case fw::CM_FOCUSCHANGED:
            if (DroppedDown() && reinterpret_cast<fw::TControl*>(m.LParam) != this) PopupWindowClose();
            break;
        default:
            break;
    }
    // Answered here without the base class, because the offset for the children has to be filled
    // in.
    if (m.Msg == SM_MORVANTCMD && SkinCommandOf(m.WParam) == SKC_GETBGINFO && skinned) {
        auto* info = reinterpret_cast<TmvBGInfo*>(m.LParam);
        InitBGInfo(data, *info, 0, nullptr);
        // Children (the button) see the background shifted by the frame.
        if (!info->DrawWanted) {
            const int frame = EditFrameWidth(this);
            info->Offset = win::POINT{frame, frame};
        }
        return;
    }
    // Both values are taken before the base class runs: it gets the message by reference and may
    // change it, or the skin state, on the way.
    const bool ownSkinChange = m.Msg == SM_MORVANTCMD && IsOwnSkinChange(m, data);
    const int command = m.Msg == SM_MORVANTCMD ? SkinCommandOf(m.WParam) : 0;
    // The edit's handlers (OnExit, OnChange) may free it.
    if (!fw::Survives(this, [&] { TsMaskEdit::WndProc(m); })) return;
    if (m.Msg == SM_MORVANTCMD) {
        switch (command) {
            case SKC_NEWSKIN:
            case SKC_REMOVESKIN:
            case SKC_REFRESH:
                if (ownSkinChange) {
                    // The button is a child with skin state of its own and has to hear of the
                    // change; the text rectangle is set after that.
                    MorvantBroadCast(this, m);
                    SetEditRect();
                }
                break;
            case SKC_GETUPDATING:
                // Overrides whatever the base class answered: the edit does not report itself as
                // updating.
                m.Result = 0;
                break;
            default:
                break;
        }
        return;
    }
    switch (m.Msg) {
        case win::WM_SIZE:
        case fw::CM_FONTCHANGED:
            // The native edit works out its text rectangle anew on a resize or font change, which
            // would let text run under the button.
            SetEditRect();
            break;
        case win::WM_SETFOCUS:
            if (AutoSelect()) SelectAll();
            break;
        case fw::CM_ENABLEDCHANGED:
            // The button keeps its own enabled flag, and its PrepareCache picks the disabled look
            // from that flag.
            if (button_ != nullptr) button_->SetEnabled(Enabled());
            break;
        case fw::CM_EXIT:
            Repaint();
            break;
        default:
            break;
    }
}

// The defaults repeat the initial values of the fields in the class, so the two have to be changed
// together.
void TsCustomComboEdit::Publish(fw::TPublisher<TsCustomComboEdit>& p) {
    p.Event<void(fw::TObject*)>("OnButtonClick", &TsCustomComboEdit::OnButtonClick,
                                &TsCustomComboEdit::OnButtonClick);
    p.Bool("ShowButton", &TsCustomComboEdit::ShowButton, &TsCustomComboEdit::SetShowButton).SetDefault(1);
    // 32808 is 32768 for Alt plus 40 for the Down key.
    p.Int("ClickKey", &TsCustomComboEdit::ClickKey, &TsCustomComboEdit::SetClickKey).SetDefault(32808);
    p.Object<TsGlyphMode>("GlyphMode", &TsCustomComboEdit::GlyphMode);
    p.Bool("DirectInput", &TsCustomComboEdit::DirectInput, &TsCustomComboEdit::SetDirectInput).SetDefault(1);
    p.Bool("ReadOnly", &TsCustomComboEdit::ReadOnly, &TsCustomComboEdit::SetReadOnly).SetDefault(0);
}

// ---- The ready combo edit ----------------------------------------------------------------------------

TsComboEdit::TsComboEdit(fw::TComponent* AOwner) : TsCustomComboEdit(AOwner) {
    SkinData()->CtrlCode = 138;
    // Replaces the starting index of -1, so the button has a built-in glyph even when no image
    // list is set.
    SetDefBmpID(bgEllipsis);
}

void TsComboEdit::Publish(fw::TPublisher<TsComboEdit>& p) {
    // The names stand in the order of the alignment values, the same order the style table in
    // CreateParams relies on.
    p.Enum("Alignment", {"taLeftJustify", "taRightJustify", "taCenter"}, &TsComboEdit::Alignment,
           &TsComboEdit::SetAlignment)
        .SetDefault(fw::taLeftJustify);
}

void RegisterComboEdits() {
    fw::RegisterClasses<TsComboEdit>();
}

}  // namespace skin
