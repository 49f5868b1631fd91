/*
 * Paints a push button, command link or split button from the skin and holds the properties that
 * shape its look. The shared button work, such as states, background, border and fades, is left to
 * core_, while the code here supplies the layout, caption and picture. Setters store a value and
 * invalidate skinData_; PrepareCache then builds the finished image in CacheBitmap, with
 * CaptionRect and GlyphRect placing the content for the current state. StdDrawItem is the second
 * way to paint: it draws a system-style button straight onto the device context it is given,
 * through the same DrawCaption.
 */
#include "skin/controls/skinned_button.h"

#include "skin/controls/bit_button.h"
#include "skin/controls/speed_button.h"

#include <algorithm>
#include <memory>

#include "framework/vcl/actnlist.h"
#include "framework/vcl/forms.h"
#include "platform/controls/button.h"
#include "platform/gdi/gdi.h"
#include "skin/core/skin_arrays.h"
#include "skin/core/vcl_utils.h"
#include "skin/graphics/alpha_image_list.h"
#include "skin/graphics/graph_utils.h"
#include "skin/graphics/text_paint.h"

namespace skin {

namespace {

// The command link's caption font: bold and two points larger.
class TCommandLinkFont {
public:
    // Changes the given font for the lifetime of this object: size 9 becomes 11 and bold. When
    // `active` is false font_ stays null and neither constructor nor destructor touches the font,
    // so callers need no branch of their own.
    TCommandLinkFont(fw::TFont* font, bool active) : font_(active ? font : nullptr) {
        if (font_ == nullptr) return;
        style_ = font_->Style();
        size_ = font_->Size();
        font_->SetStyle(fw::TFontStyles(style_).Include(fw::fsBold));
        font_->SetSize(size_ + 2);
    }
    ~TCommandLinkFont() {
        if (font_ == nullptr) return;
        font_->SetStyle(style_);
        font_->SetSize(size_);
    }
    // A copy would put the old style and size back a second time, at a moment of its own.
    TCommandLinkFont(const TCommandLinkFont&) = delete;
    TCommandLinkFont& operator=(const TCommandLinkFont&) = delete;

private:
    fw::TFont* font_;
    fw::TFontStyles style_;
    int size_ = 0;
};

}  // namespace

void RegisterSkinnedButtons() {
    fw::RegisterClasses<TsButton, TImageMargins, TsBitBtn, TsSpeedButton>();
}

// ---- TPushButtonActionLink ---------------------------------------------------------------------------

TPushButtonActionLink::TPushButtonActionLink(TsButton* Client)
    : fw::TButtonActionLink(Client), button_(Client) {}

// The link holds while the action and the button have the same index. If both are 3 and the button
// is set to 5, the link is broken, and later changes of the action's index leave the 5 alone.
bool TPushButtonActionLink::IsImageIndexLinked() const {
    const fw::TCustomAction* action = CustomAction();
    return fw::TButtonActionLink::IsImageIndexLinked() && action != nullptr &&
           action->ImageIndex() == button_->ImageIndex();
}

void TPushButtonActionLink::SetImageIndex(int Value) {
    if (IsImageIndexLinked()) button_->SetImageIndex(Value);
}

// ---- TImageMargins -----------------------------------------------------------------------------------

void TImageMargins::SetMargin(int Index, int Value) {
    // Index runs from 0 to 3 in the order left, top, right, bottom. Another index is ignored, and
    // an equal value causes no change event and so no repaint.
    if (Index < 0 || Index > 3 || margins_[Index] == Value) return;
    margins_[Index] = Value;
    Change();
}

void TImageMargins::Assign(fw::TPersistent* Source) {
    if (auto* m = dynamic_cast<TImageMargins*>(Source)) {
        // The four values are copied directly, not through SetMargin, so the owner hears of one
        // change instead of up to four.
        std::copy(std::begin(m->margins_), std::end(m->margins_), std::begin(margins_));
        Change();
        return;
    }
    fw::TPersistent::Assign(Source);
}

void TImageMargins::Change() {
    OnChange(this);
}

void TImageMargins::Publish(fw::TPublisher<TImageMargins>& p) {
    // The order of the names must match the indexes of margins_. The accessors below capture i by
    // value because they are used after the loop has ended.
    static const char* const names[4] = {"Left", "Top", "Right", "Bottom"};
    for (int i = 0; i < 4; ++i)
        p.Int(
             names[i], [i](const TImageMargins* m) { return static_cast<std::int64_t>(m->margins_[i]); },
             [i](TImageMargins* m, std::int64_t v) { m->SetMargin(i, static_cast<int>(v)); })
            .SetDefault(0);
}

// ---- TsButton ----------------------------------------------------------------------------------------

TsButton::TsButton(fw::TComponent* AOwner)
    : TsButtonMessages(AOwner),
      skinData_(std::make_unique<TsCtrlSkinData>(this, true)),
      core_(this, skinData_.get(), this, TsButtonVariant{}, &TsButton::InheritedWndProc),
      imageChangeLink_(std::make_unique<fw::TChangeLink>()),
      imageMargins_(std::make_unique<TImageMargins>()) {
    // Without csDoubleClicks the second press of a quick pair arrives as an ordinary press, so
    // fast clicking works the button each time.
    controlStyle_ &= ~(fw::csOpaque | fw::csDoubleClicks);
    skinData_->CtrlCode = 93;
    imageChangeLink_->OnChange = fw::TNotifyEvent(this, &TsButton::ImageListChange);
    imageMargins_->OnChange = fw::TNotifyEvent(this, &TsButton::ImageMarginsChange);
    // A button made in code gets no Loaded call from a form, so its skin data is completed here;
    // for one read from a form, Loaded does this again with the properties set.
    skinData_->Loaded();
}

TsButton::~TsButton() {
    // The component is marked as being destroyed before its parts go. The fade is stopped while
    // core_ and the skin data it points to still exist.
    Destroying();
    imageChangeLink_.reset();
    imageMargins_.reset();
    core_.StopFade();
}

// The qualified call goes past the virtual overrides. Through the virtual WndProc the message
// would come back to the button's own handler and from there to here again.
void TsButton::InheritedWndProc(fw::TButton* Host, fw::TMessage& Message) {
    Host->fw::TButton::WndProc(Message);
}

void TsButton::Dispatch(fw::TMessage& Message) {
    // The push button alone answers the item measure: its own size.
    if (Message.Msg == fw::CN_MEASUREITEM) {
        if (Message.LParam != 0) {
            auto* mi = reinterpret_cast<win::MEASUREITEMSTRUCT*>(Message.LParam);
            mi->itemWidth = static_cast<win::UINT>(Width());
            mi->itemHeight = static_cast<win::UINT>(Height());
        }
        // The answer 1 tells Windows that the message was handled; it is given even when no
        // structure came with it.
        Message.Result = 1;
        return;
    }
    TsButtonMessages::Dispatch(Message);
}

void TsButton::Loaded() {
    fw::TButton::Loaded();
    // The cache's canvas has a font of its own, so it must be given the one just read from the
    // form. There may be no cache yet.
    if (skinData_->CacheBitmap != nullptr) skinData_->CacheBitmap->Canvas()->Font()->Assign(Font());
    skinData_->Loaded();
}

void TsButton::Notification(fw::TComponent* AComponent, fw::TOperation Operation) {
    fw::TButton::Notification(AComponent, Operation);
    // The list is being destroyed: it has let go of the change link already and must not be
    // called any more.
    if (Operation == fw::opRemove && AComponent != nullptr && AComponent == images_) {
        // The pointer is cleared directly, since SetImages(nullptr) would call UnRegisterChanges
        // on the list that is going away.
        images_ = nullptr;
        skinData_->Invalidate();
    }
}

void TsButton::SetButtonStyle(bool ADefault) {
    // The window stays owner-drawn: only the look changes.
    if (ADefault == core_.ActiveDefault) return;
    core_.ActiveDefault = ADefault;
    skinData_->Invalidate();
}

void TsButton::ActionChange(fw::TObject* Sender, bool CheckDefaults) {
    fw::TButton::ActionChange(Sender, CheckDefaults);
    // The enabled state follows the action whatever CheckDefaults says. A sender that is not a
    // custom action is passed over.
    if (auto* action = dynamic_cast<fw::TCustomAction*>(Sender)) SetEnabled(action->Enabled());
}

std::unique_ptr<fw::TControlActionLink> TsButton::CreateActionLink() {
    return std::make_unique<TPushButtonActionLink>(this);
}

// An index that comes from a linked action is not written to the form, so the action stays its
// source after loading.
bool TsButton::IsImageIndexStored() const {
    const fw::TControlActionLink* link = ActionLink();
    return link == nullptr || !link->IsImageIndexLinked();
}

void TsButton::CreateParams(fw::TCreateParams& Params) {
    fw::TButton::CreateParams(Params);
    // BS_OWNERDRAW is a button type with the value 11, not a single flag. OR-ing it over
    // BS_PUSHBUTTON (0) or BS_DEFPUSHBUTTON (1) still gives 11, so Windows asks for the drawing in
    // both cases.
    Params.Style |= win::BS_OWNERDRAW;
}

// ---- Setters -----------------------------------------------------------------------------------------

void TsButton::SetShowFocus(bool Value) {
    if (core_.ShowFocus == Value) return;
    core_.ShowFocus = Value;
    skinData_->Invalidate();
}

void TsButton::SetDisabledKind(TsDisabledKind Value) {
    if (core_.DisabledKind == Value) return;
    core_.DisabledKind = Value;
    // While the form is loading a repaint would show a half-set button; Loaded finishes the skin
    // data afterwards.
    if (!HasState(fw::csLoading)) skinData_->Invalidate();
}

void TsButton::SetDown(bool Value) {
    if (core_.Down == Value) return;
    core_.Down = Value;
    // The pressed look can have another outline, so the window region is marked for renewal along
    // with the image.
    core_.RegionChanged = true;
    if (!HasState(fw::csLoading)) skinData_->Invalidate();
}

void TsButton::SetCommandLinkHint(const std::string& Value) {
    if (commandLinkHint_ == Value) return;
    commandLinkHint_ = Value;
    skinData_->Invalidate();
}

// Which is the state number that GlyphIndex looks up, for example 2 for pressed, 3 for focused and
// 4 for disabled, and must be a valid slot. Value may lie outside the list, because GlyphIndex
// then falls back to ImageIndex.
void TsButton::SetImageIndexOf(int Which, int Value) {
    if (imageIndexes_[Which] == Value) return;
    imageIndexes_[Which] = Value;
    if (images_ != nullptr) skinData_->Invalidate();
}

// The button leaves the old list before it joins the new one, so a list no longer shown cannot
// repaint it. The free notification is what makes Notification clear images_ when the list is
// destroyed first. Null is allowed and leaves the button without pictures.
void TsButton::SetImages(fw::TCustomImageList* Value) {
    if (images_ == Value) return;
    if (images_ != nullptr) {
        images_->UnRegisterChanges(imageChangeLink_.get());
        images_->RemoveFreeNotification(this);
    }
    images_ = Value;
    if (images_ != nullptr) {
        images_->RegisterChanges(imageChangeLink_.get());
        images_->FreeNotification(this);
    }
    skinData_->Invalidate();
}

void TsButton::SetImageAlignment(TImageAlignment Value) {
    if (imageAlignment_ == Value) return;
    imageAlignment_ = Value;
    if (images_ != nullptr) skinData_->Invalidate();
}

void TsButton::SetContentMargin(int Value) {
    if (contentMargin_ == Value) return;
    contentMargin_ = Value;
    skinData_->Invalidate();
}

void TsButton::SetStyle(TButtonStyle Value) {
    if (style_ == Value) return;
    style_ = Value;
    skinData_->Invalidate();
}

void TsButton::SetReflected(bool Value) {
    if (core_.Reflected == Value) return;
    core_.Reflected = Value;
    skinData_->Invalidate();
}

void TsButton::SetWordWrap(bool Value) {
    if (core_.WordWrap == Value) return;
    core_.WordWrap = Value;
    if (!HasState(fw::csLoading)) skinData_->Invalidate();
}

void TsButton::ImageListChange(fw::TObject*) {
    if (images_ != nullptr) skinData_->Invalidate();
}

void TsButton::ImageMarginsChange(fw::TObject*) {
    if (images_ != nullptr) skinData_->Invalidate();
}

// ---- State and layout --------------------------------------------------------------------------------

int TsButton::CurrentState() {
    return core_.StdCurrentState();
}

// Only the normal ImageIndex counts. With ImageIndex at -1 no picture is drawn in any state, even
// if the hot or pressed index is valid.
bool TsButton::GlyphExist() {
    return images_ != nullptr && ImageIndex() >= 0 && ImageIndex() < images_->Count();
}

// Without a valid picture 32 pixels are reserved in its place, so a command link's text keeps a
// left indent. Margins of 2 and 3 give 21 with a list 16 pixels wide, and 37 without one.
int TsButton::ImageExtentWithMargins() const {
    const int w =
        images_ != nullptr && ImageIndex() >= 0 && ImageIndex() < images_->Count() ? images_->Width() : 32;
    return w + imageMargins_->Left() + imageMargins_->Right();
}

win::SIZE TsButton::CaptionExtent() {
    const std::string text = Caption();
    if (text.empty()) return win::SIZE{0, 0};
    // Measured on the cache's canvas; without a cache (the skin was switched off while the button
    // was hovered, and a skin without fading made none) on a bitmap of its own.
    std::unique_ptr<fw::TBitmap> scratch;
    fw::TBitmap* bitmap = skinData_->CacheBitmap.get();
    if (bitmap == nullptr) {
        scratch = std::make_unique<fw::TBitmap>();
        scratch->SetPixelFormat(fw::pf32bit);
        scratch->SetSize(1, 1);
        bitmap = scratch.get();
    }
    fw::TCanvas* canvas = bitmap->Canvas();
    canvas->Font()->Assign(Font());
    const int width =
        style_ == bsPushButton ? Width() : Width() - 2 * contentMargin_ - ImageExtentWithMargins() - 6;
    win::RECT r{0, 0, width, 0};
    // Must come after the font is assigned, and matches the font DrawCaption writes with. Measured
    // in the normal font, a command link's caption would come out too small for its bold text.
    TCommandLinkFont linkFont(canvas->Font(), style_ == bsCommandLink);
    // DT_CALCRECT measures without drawing: wrapped text makes r taller, a single line moves its
    // right edge.
    mvDrawText(canvas->Handle(), text, r,
               win::DT_CALCRECT | win::DT_EXPANDTABS | win::DT_CENTER |
                   (core_.WordWrap ? win::DT_WORDBREAK : win::DT_SINGLELINE));
    return win::SIZE{r.right - r.left, r.bottom - r.top};
}

// Gives the caption's place in client coordinates, built on the text size from CaptionExtent.
// DrawCaption also hangs the command link's hint and the focus rectangle on this rectangle, so a
// change here moves all three.
win::RECT TsButton::CaptionRect() {
    const win::SIZE t = CaptionExtent();
    const int m = contentMargin_;
    const int ml = imageMargins_->Left(), mt = imageMargins_->Top(), mr = imageMargins_->Right(),
              mb = imageMargins_->Bottom();
    const int iw = images_ != nullptr ? images_->Width() : 0, ih = images_ != nullptr ? images_->Height() : 0;
    win::RECT r{};
    if (style_ == bsCommandLink) {
        // The caption starts at the top, right of the picture. Width 200, margin 6, no picture and
        // a text height of 20 give 44, 6, 194, 26.
        r = win::RECT{ImageExtentWithMargins() + m + 6, m, Width() - m, m + t.cy};
    } else if (!GlyphExist() || imageAlignment_ == iaCenter) {
        // The rectangle is one pixel wider than the text on each side: text 40 wide in a button 75
        // wide gives 16 to 58. Taking the bottom as Height minus top keeps the space above and
        // below equal; an odd spare pixel goes into the rectangle.
        r.left = (Width() - t.cx) / 2 - 1;
        r.right = r.left + t.cx + 2;
        r.top = (Height() - t.cy) / 2;
        r.bottom = Height() - r.top;
    } else {
        switch (imageAlignment_) {
            case iaLeft:
                // The text gets the space between the picture and the far margin, and DT_CENTER in
                // DrawCaption centres it there. Margin 6 and a picture 16 wide without image
                // margins make it start at 22.
                r = win::RECT{ml + m + iw + mr, (Height() - t.cy) / 2, Width() - m, 0};
                r.bottom = Height() - r.top;
                break;
            case iaRight:
                r = win::RECT{m, (Height() - t.cy) / 2, Width() - (mr + m + iw + ml), 0};
                r.bottom = Height() - r.top;
                break;
            case iaTop:
                // First the whole area below the picture is taken, then the text is centred in it.
                // Height 60, margin 6, a picture 16 high and text 13 high give an area from 28 to
                // 54 and text from 34 to 47.
                r.top = mt + 2 * m + ih;
                r.bottom = Height() - m;
                r.top += (r.bottom - r.top - t.cy) / 2;
                r.bottom = r.top + t.cy;
                r.left = m;
                r.right = Width() - m;
                break;
            case iaBottom:
                r.bottom = Height() - (mb + m + ih + mt);
                r.top = (r.bottom - mt - t.cy) / 2 + mt;
                r.bottom = r.top + t.cy;
                r.left = m;
                r.right = Width() - m;
                break;
            case iaCenter:
                break;
        }
    }
    // State 2 is the pressed one. GlyphRect makes the same one-pixel shift, so text and picture
    // move together.
    if (CurrentState() == 2) win::OffsetRect(&r, 1, 1);
    return r;
}

win::RECT TsButton::GlyphRect() {
    if (!GlyphExist()) return win::RECT{0, 0, 0, 0};
    const int m = contentMargin_, w = images_->Width(), h = images_->Height();
    const int ml = imageMargins_->Left(), mr = imageMargins_->Right(), mb = imageMargins_->Bottom();
    win::POINT p{0, 0};
    if (style_ == bsCommandLink) {
        // A command link ignores ImageAlignment. Its picture stands at the top left, in the room
        // CaptionRect keeps free with ImageExtentWithMargins.
        p = {ml + m, m};
    } else {
        switch (imageAlignment_) {
            case iaLeft:
                p = {ml + m, (Height() - h) / 2};
                break;
            case iaRight:
                p = {Width() - mr - m - w, (Height() - h) / 2};
                break;
            case iaTop:
                p = {(Width() - w) / 2, mb + m};
                break;
            case iaBottom:
                p = {(Width() - w) / 2, Height() - mb - m - h};
                break;
            case iaCenter:
                p = {(Width() - w) / 2, (Height() - h) / 2};
                break;
        }
    }
    win::RECT r{p.x, p.y, p.x + w, p.y + h};
    if (CurrentState() == 2) win::OffsetRect(&r, 1, 1);
    return r;
}

// The order of the tests sets the priority: disabled beats pressed, pressed beats focused, and
// focused beats hovered. A focused button under the mouse therefore asks for the focused picture,
// not the hot one.
int TsButton::GlyphIndex() {
    int state;
    if (!Enabled())
        state = 4;
    else if (CurrentState() == 2)
        state = 2;
    else if (Focused())
        state = 3;
    else
        state = CurrentState();
    const int index = imageIndexes_[state];
    // A state without a usable index of its own, such as the default -1, shows the normal picture.
    if (state != 0 && images_ != nullptr && index >= 0 && index < images_->Count()) return index;
    return ImageIndex();
}

TBtnGlyphParams TsButton::GlyphParams() {
    TBtnGlyphParams p;
    p.Images = images_;
    p.ImageIndex = GlyphIndex();
    p.Rect = GlyphRect();
    p.State = CurrentState();
    p.Down = p.State == 2;
    p.Reflected = core_.Reflected;
    return p;
}

// ---- Drawing -----------------------------------------------------------------------------------------

void TsButton::DrawCaption(fw::TCanvas* Canvas) {
    // Null stands for the cache image, which must exist then. StdDrawItem passes its own canvas
    // instead.
    if (Canvas == nullptr) Canvas = skinData_->CacheBitmap->Canvas();
    Canvas->Font()->Assign(Font());
    // A clear brush keeps the text from painting a filled box over the background.
    Canvas->Brush()->SetStyle(fw::bsClear);
    win::RECT r = CaptionRect();
    const std::string text = Caption();
    const bool link = style_ == bsCommandLink;
    win::UINT flags = link ? win::DT_WORDBREAK | win::DT_EXPANDTABS
                           : win::DT_CENTER | win::DT_VCENTER | win::DT_EXPANDTABS |
                                 (core_.WordWrap ? win::DT_WORDBREAK : 0u);
    if (UseRightToLeftReading()) flags |= win::DT_RTLREADING;
    const bool skinned = skinData_->Skinned();
    const int state = CurrentState();
    {
        TCommandLinkFont linkFont(Canvas->Font(), link);
        // A skinned caption is written as enabled even on a disabled button, because PrepareCache
        // dims the finished image afterwards. The inner block ends here so that the hint below is
        // written in the normal font again.
        mvWriteTextEx(Canvas, &text, Enabled() || skinned, r, flags, skinData_.get(), state != 0);
    }
    if (link && !commandLinkHint_.empty()) {
        // The hint starts 6 pixels under the caption and ends at the content margin. A caption
        // that ends at 26 in a button 60 high with margin 6 leaves it 32 to 54.
        win::RECT hint{r.left, r.bottom + 6, r.right, Height() - contentMargin_};
        mvWriteTextEx(Canvas, &commandLinkHint_, Enabled() || skinned, hint, flags, skinData_.get(),
                      state != 0);
    }
    TsSkinArrays* manager = SkinOf(skinData_->GetSkinManager());
    // The section is looked up only when the button is skinned and a manager is there. Without a
    // skin this stays false, and the focus mark is left to StdDrawItem.
    const bool sectionShowsFocus =
        skinned && manager != nullptr && manager->SectionAt(skinData_->SectionIndex)->ShowFocus;
    if (Focused() && Enabled() && !text.empty() && core_.ShowFocus && sectionShowsFocus) {
        win::InflateRect(&r, core_.FocusMargin, core_.FocusMargin);
        FocusRect(Canvas, r, fw::clBtnFace, fw::clBlack);
    }
}

// Paints into the cache image whatever canvas is passed, and does nothing without a cache.
// Reflected has an effect only for a TsAlphaImageList; other lists draw the plain picture.
void TsButton::DrawGlyph(fw::TCanvas*) {
    if (!GlyphExist() || skinData_->CacheBitmap == nullptr) return;
    const win::RECT r = GlyphRect();
    if (images_->Is<TsAlphaImageList>())
        DrawAlphaImgList(images_, skinData_->CacheBitmap.get(), r.left, r.top, GlyphIndex(), 0, fw::clNone, 0,
                         1, core_.Reflected);
    else
        images_->Draw(skinData_->CacheBitmap->Canvas(), r.left, r.top, GlyphIndex(), true);
}

// The order of the layers matters. The background comes first because it lies under the rest, and
// the colour changes come before the picture and text so that they do not alter them. The caption
// follows the picture, since the two overlap with iaCenter. Dimming needs the complete image, and
// KeepPainted must come last so that RestoreKept can bring back a finished one.
void TsButton::PrepareCache() {
    if (core_.RestoreKept()) return;
    TCacheInfo parentCI;
    const int state = core_.PaintBackground(parentCI);
    core_.RenewRegion();
    core_.PaintBorder(state);
    core_.ApplyColorChanges();
    DrawGlyph(nullptr);
    DrawCaption(nullptr);
    core_.DimIfDisabled();
    skinData_->BackgroundStale = false;
    core_.KeepPainted();
}

void TsButton::StdDrawItem(const win::DRAWITEMSTRUCT& di) {
    fw::TCanvas canvas;
    canvas.SetHandle(di.hDC);
    canvas.Font()->Assign(Font());
    win::RECT r = ClientRect();
    const bool pressed = (di.itemState & win::ODS_SELECTED) != 0;
    const bool focused = (di.itemState & win::ODS_FOCUS) != 0;
    win::UINT flags = win::DFCS_BUTTONPUSH | win::DFCS_ADJUSTRECT;
    if (pressed) flags |= win::DFCS_PUSHED;
    if (di.itemState & win::ODS_DISABLED) flags |= win::DFCS_INACTIVE;
    // A default or focused button gets a dark one-pixel frame. The rectangle then shrinks by one,
    // so the button face drawn next does not cover it.
    if (core_.ActiveDefault || focused) {
        canvas.Pen()->SetColor(fw::clWindowFrame);
        canvas.Pen()->SetWidth(1);
        canvas.Brush()->SetStyle(fw::bsClear);
        canvas.Rectangle(r.left, r.top, r.right, r.bottom);
        win::InflateRect(&r, -1, -1);
    }
    // A pressed button is a flat face with a shadow-coloured edge, drawn by hand instead of with
    // the system's raised frame.
    if (pressed) {
        canvas.Pen()->SetColor(fw::clBtnShadow);
        canvas.Pen()->SetWidth(1);
        canvas.Brush()->SetStyle(fw::bsSolid);
        canvas.Brush()->SetColor(fw::clBtnFace);
        canvas.Rectangle(r.left, r.top, r.right, r.bottom);
        win::InflateRect(&r, -1, -1);
    } else {
        win::DrawFrameControl(di.hDC, &r, win::DFC_BUTTON, flags);
    }
    if (core_.ActiveDefault && focused) {
        // Measured from the client area again, because r may have been shrunk above. The dotted
        // focus mark lies 4 pixels inside the edge and needs both the default state and the focus.
        win::RECT f = ClientRect();
        win::InflateRect(&f, -4, -4);
        canvas.Pen()->SetColor(fw::clWindowFrame);
        canvas.Brush()->SetColor(fw::clBtnFace);
        win::DrawFocusRect(di.hDC, &f);
    }
    DrawCaption(&canvas);
    DrawBtnGlyph(this, &canvas);
    // The device context belongs to the caller, so the canvas lets go of it before it is
    // destroyed.
    canvas.SetHandle(nullptr);
}

// ---- Mouse and keys ----------------------------------------------------------------------------------

void TsButton::MouseDown(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) {
    // The shared state changes first, so a mouse handler called by the inherited method already
    // finds the button pressed.
    core_.MouseDown(Button);
    fw::TButton::MouseDown(Button, Shift, X, Y);
}

void TsButton::MouseUp(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) {
    // The shared code decides whether the release goes on; on false the inherited handling, and
    // with it the mouse-up event, is left out.
    if (core_.MouseUp(Button, false)) fw::TButton::MouseUp(Button, Shift, X, Y);
}

// ---- Published properties ----------------------------------------------------------------------------

void TsButton::Publish(fw::TPublisher<TsButton>& p) {
    p.Set("AnimatEvents", {"aeMouseEnter", "aeMouseLeave", "aeMouseDown", "aeMouseUp", "aeGlobalDef"},
          &TsButton::AnimatEvents, &TsButton::SetAnimatEvents)
        .SetDefault(AnimatEventBit(aeGlobalDef));
    // Published without a setter: the object belongs to the button, and its own properties are
    // read into it in place.
    p.Object<TsCtrlSkinData>("SkinData", &TsButton::SkinData);
    p.Bool("ShowFocus", &TsButton::ShowFocus, &TsButton::SetShowFocus).SetDefault(1);
    p.Set("DisabledKind", {"dkBlended", "dkGrayed"}, &TsButton::DisabledKind, &TsButton::SetDisabledKind)
        .SetDefault(dkBlended);
    p.Bool("Down", &TsButton::Down, &TsButton::SetDown).SetDefault(0);
    p.Int("FocusMargin", &TsButton::FocusMargin, &TsButton::SetFocusMargin).SetDefault(1);
    p.Str("CommandLinkHint", &TsButton::CommandLinkHint, &TsButton::SetCommandLinkHint);
    p.Int("DisabledImageIndex", &TsButton::DisabledImageIndex, &TsButton::SetDisabledImageIndex)
        .SetDefault(-1);
    p.Int("HotImageIndex", &TsButton::HotImageIndex, &TsButton::SetHotImageIndex).SetDefault(-1);
    p.Object<fw::TCustomImageList>("Images", &TsButton::Images, &TsButton::SetImages);
    p.Enum("ImageAlignment", {"iaLeft", "iaRight", "iaTop", "iaBottom", "iaCenter"},
           &TsButton::ImageAlignment, &TsButton::SetImageAlignment)
        .SetDefault(iaLeft);
    // Besides the default of -1, the Stored test leaves the index out of the form while it comes
    // from a linked action.
    p.Int("ImageIndex", &TsButton::ImageIndex, &TsButton::SetImageIndex).SetDefault(-1).Stored =
        [](const fw::TObject* o) { return static_cast<const TsButton*>(o)->IsImageIndexStored(); };
    p.Object<TImageMargins>("ImageMargins", &TsButton::ImageMargins, &TsButton::SetImageMargins);
    p.Int("ContentMargin", &TsButton::ContentMargin, &TsButton::SetContentMargin).SetDefault(6);
    p.Int("PressedImageIndex", &TsButton::PressedImageIndex, &TsButton::SetPressedImageIndex).SetDefault(-1);
    p.Int("SelectedImageIndex", &TsButton::SelectedImageIndex, &TsButton::SetSelectedImageIndex)
        .SetDefault(-1);
    p.Enum("Style", {"bsPushButton", "bsCommandLink", "bsSplitButton"}, &TsButton::Style, &TsButton::SetStyle)
        .SetDefault(bsPushButton);
    p.Bool("Reflected", &TsButton::Reflected, &TsButton::SetReflected).SetDefault(0);
    p.Bool("WordWrap", &TsButton::WordWrap, &TsButton::SetWordWrap).SetDefault(1);
}

}  // namespace skin
