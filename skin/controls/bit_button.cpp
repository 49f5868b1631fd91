/*
 * Keeps a skinned bit button's settings, layout and painting together. Setters store a value and
 * mark skinData_ for redrawing, while press, default and fade state lives in core_, which is built
 * on the same skinData_. PrepareCache() rebuilds the cache bitmap: background first, then
 * CalcLayout(), then caption, glyph and border in the order the settings ask for. CalcLayout()
 * leaves its result in glyphPos_ and captionRect_, which the drawing methods only read, so it has
 * to run before them. StdDrawItem() follows the same layout-then-draw order on a device context it
 * is given, with a classic button frame.
 */
#include "skin/controls/bit_button.h"

#include <algorithm>

#include "framework/vcl/actnlist.h"
#include "platform/controls/button.h"
#include "platform/gdi/gdi.h"
#include "skin/core/skin_arrays.h"
#include "skin/core/vcl_utils.h"
#include "skin/graphics/graph_utils.h"
#include "skin/graphics/text_paint.h"

namespace skin {

namespace {

// Chooses how the shared TsButtonCore behaves for this class. The constructor hands the result
// over once, so a change here affects every TsBitBtn; a switch not assigned here keeps the value
// TsButtonVariant starts with.
TsButtonVariant BitBtnVariant() {
    TsButtonVariant v;
    v.NewSkinStopsFadeOnFrames = true;
    v.RepaintOnHoverUnskinned = false;
    v.ClearGlowsOnSize = false;
    v.OwnSetText = true;
    v.EraseResultZero = true;
    v.PrintKeepsUpdating = true;
    v.TextChangedOnlyVisible = true;
    v.FocusGuardOfBitBtn = true;
    return v;
}

}  // namespace

// Members are built in the order the class declares them, not the order written here. skinData_
// must stay declared before core_, because core_ receives its raw pointer; the same order makes
// core_ go first on destruction.
TsBitBtn::TsBitBtn(fw::TComponent* AOwner)
    : TsButtonMessages(AOwner),
      lastSpacing_(Spacing()),
      skinData_(std::make_unique<TsCtrlSkinData>(this, true)),
      core_(this, skinData_.get(), this, BitBtnVariant(), &TsBitBtn::InheritedWndProc),
      imageChangeLink_(std::make_unique<fw::TChangeLink>()),
      lastLayout_(Layout()) {
    // Without csOpaque the framework does not assume that the button fills its whole rectangle, so
    // what lies behind it is still painted.
    controlStyle_ &= ~fw::csOpaque;
    skinData_->CtrlCode = 94;
    imageChangeLink_->OnChange = fw::TNotifyEvent(this, &TsBitBtn::ImageListChange);
    skinData_->CacheBitmap->Canvas()->Font()->Assign(Font());
    skinData_->Loaded();
}

// The object is marked as being destroyed first, then the fade is stopped while core_ and
// skinData_ still exist for it to use. The change link goes before the remaining members do.
TsBitBtn::~TsBitBtn() {
    Destroying();
    core_.StopFade();
    imageChangeLink_.reset();
}

// Gives core_ a plain function through which it reaches the framework's message handling. The
// qualified call bypasses virtual dispatch; a virtual call would land in the skinned WndProc again
// and recurse. Host must be a TsBitBtn, since the cast is not checked.
void TsBitBtn::InheritedWndProc(fw::TButton* Host, fw::TMessage& Message) {
    static_cast<TsBitBtn*>(Host)->fw::TBitBtn::WndProc(Message);
}

void TsBitBtn::Loaded() {
    fw::TBitBtn::Loaded();
    skinData_->CacheBitmap->Canvas()->Font()->Assign(Font());
    skinData_->Loaded();
    // A valid list image takes precedence over Glyph, so the bitmap is emptied here. If the list
    // or index later becomes invalid, no glyph is left to fall back on until one is assigned.
    if (ImageValid()) Glyph()->Assign(nullptr);
}

void TsBitBtn::Notification(fw::TComponent* AComponent, fw::TOperation Operation) {
    fw::TBitBtn::Notification(AComponent, Operation);
    // The list is being destroyed: it has let go of the change link already and must not be
    // called any more.
    if (Operation == fw::opRemove && AComponent != nullptr && AComponent == images_) {
        // With images_ null, ImageValid() fails and the glyph size comes from Glyph again, so the
        // picture has to be redrawn.
        images_ = nullptr;
        skinData_->Invalidate();
    }
}

void TsBitBtn::SetButtonStyle(bool ADefault) {
    fw::TBitBtn::SetButtonStyle(ADefault);
    // The inherited call has to happen even when nothing changes here; only the redraw is skipped
    // when core_ already holds the same default state.
    if (ADefault == core_.ActiveDefault) return;
    core_.ActiveDefault = ADefault;
    skinData_->Invalidate();
}

// Runs the inherited handling first, then copies the image list and index if the sender is a
// TCustomAction. An action outside any action list leaves the present Images alone but still sets
// ImageIndex.
void TsBitBtn::ActionChange(fw::TObject* Sender, bool CheckDefaults) {
    fw::TBitBtn::ActionChange(Sender, CheckDefaults);
    if (auto* action = dynamic_cast<fw::TCustomAction*>(Sender)) {
        if (action->ActionList() != nullptr) SetImages(action->ActionList()->Images());
        SetImageIndex(action->ImageIndex());
    }
    if (!HasState(fw::csDestroying) && !HasState(fw::csLoading)) skinData_->Invalidate();
}

void TsBitBtn::InvalidateImpl() {
    // Layout belongs to the framework's button and has no setter here, so a change is noticed by
    // comparing with the last value seen. The cache is marked stale before the inherited
    // invalidation, so the next paint does not reuse a picture with the glyph on the old side.
    if (Layout() != lastLayout_) {
        lastLayout_ = Layout();
        skinData_->BackgroundStale = true;
    }
    fw::TBitBtn::InvalidateImpl();
}

// ---- Setters -----------------------------------------------------------------------------------------

void TsBitBtn::Changed() {
    // Common end of the setters that alter only the look. SetWordWrap() and SetDown() do not use
    // it: they mark the cache stale and repaint at once.
    skinData_->Invalidate();
}

void TsBitBtn::SetDisabledKind(TsDisabledKind Value) {
    // The comma keeps the assignment and Changed() both under the if, so setting the present value
    // again causes no redraw. The setters below use the same form.
    if (core_.DisabledKind != Value) core_.DisabledKind = Value, Changed();
}
void TsBitBtn::SetShowFocus(bool Value) {
    if (core_.ShowFocus != Value) core_.ShowFocus = Value, Changed();
}
void TsBitBtn::SetReflected(bool Value) {
    if (core_.Reflected != Value) core_.Reflected = Value, Changed();
}
void TsBitBtn::SetAlignment(fw::TAlignment Value) {
    if (alignment_ != Value) alignment_ = Value, Changed();
}
void TsBitBtn::SetDisabledGlyphKind(TsDisabledGlyphKind Value) {
    if (disabledGlyphKind_ != Value) disabledGlyphKind_ = Value, Changed();
}
void TsBitBtn::SetGrayed(bool Value) {
    if (grayed_ != Value) grayed_ = Value, Changed();
}
void TsBitBtn::SetImageIndex(int Value) {
    if (imageIndex_ != Value) imageIndex_ = Value, Changed();
}
void TsBitBtn::SetTextOffset(int Value) {
    if (textOffset_ != Value) textOffset_ = Value, Changed();
}
void TsBitBtn::SetShowCaption(bool Value) {
    if (showCaption_ != Value) showCaption_ = Value, Changed();
}
void TsBitBtn::SetDrawOverBorder(bool Value) {
    if (drawOverBorder_ != Value) drawOverBorder_ = Value, Changed();
}
void TsBitBtn::SetTextAlignment(fw::TAlignment Value) {
    if (textAlignment_ != Value) textAlignment_ = Value, Changed();
}

void TsBitBtn::SetBlend(int Value) {
    // Clamping comes before the comparison: 150 becomes 100, and does nothing if Blend is 100
    // already.
    Value = std::clamp(Value, 0, 100);
    if (blend_ != Value) blend_ = Value, Changed();
}

void TsBitBtn::SetWordWrap(bool Value) {
    if (core_.WordWrap == Value) return;
    core_.WordWrap = Value;
    skinData_->BackgroundStale = true;
    Repaint();
}

void TsBitBtn::SetDown(bool Value) {
    if (core_.Down == Value) return;
    core_.Down = Value;
    // A button held down may have another outline, so the window region is flagged along with the
    // picture; PrepareCache() calls RenewRegion() when it rebuilds.
    core_.RegionChanged = true;
    skinData_->BackgroundStale = true;
    Repaint();
}

// The button does not own the list. It therefore registers twice: the change link reports edited
// images, and the free notification lets Notification() drop the pointer when the list dies. Both
// must be undone on the old list before images_ is overwritten.
void TsBitBtn::SetImages(fw::TCustomImageList* Value) {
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
    Changed();
}

void TsBitBtn::ImageListChange(fw::TObject*) {
    if (images_ != nullptr) Changed();
}

// ---- Layout ------------------------------------------------------------------------------------------

bool TsBitBtn::ImageValid() const {
    // The default index -1 fails here, as does an index equal to Count(), so a list alone is not
    // enough to replace Glyph.
    return images_ != nullptr && imageIndex_ >= 0 && imageIndex_ < images_->Count();
}

int TsBitBtn::GlyphWidth() {
    // At least one cell is assumed, which avoids dividing by zero. A Glyph 64 pixels wide with
    // NumGlyphs 4 gives a width of 16.
    const int cells = std::max(1, NumGlyphs());
    if (ImageValid()) return images_->Width() / cells;
    return Glyph()->Empty() ? 0 : Glyph()->Width() / cells;
}

int TsBitBtn::GlyphHeight() {
    if (ImageValid()) return images_->Height();
    return Glyph()->Empty() ? 0 : Glyph()->Height();
}

// Measures the caption without drawing it, using the cache canvas with the button's font. A hidden
// or empty caption takes no room.
win::SIZE TsBitBtn::TextRectSize() {
    const std::string text = Caption();
    if (!showCaption_ || text.empty()) return win::SIZE{0, 0};
    int width = Width() - 2 * Margin();
    const bool horizontal = Layout() == fw::blGlyphLeft || Layout() == fw::blGlyphRight;
    // Only a glyph beside the text narrows it. With Width 100, Margin 4, a 16-pixel glyph and
    // Spacing 4, the text gets 100 - 8 - 20 = 72 pixels; with the glyph above or below it gets 92.
    if (horizontal && GlyphWidth() > 0) width -= GlyphWidth() + Spacing();
    fw::TCanvas* canvas = skinData_->CacheBitmap->Canvas();
    canvas->Font()->Assign(Font());
    win::RECT r{0, 0, width, 0};
    // DT_CALCRECT only changes r. With word wrap the width limits the lines and the height grows;
    // without it the rectangle widens to fit the text.
    win::DrawText(canvas->Handle(), text.c_str(), -1, &r,
                  GetStringFlags(this, textAlignment_) | win::DT_CALCRECT | win::DT_EXPANDTABS |
                      (core_.WordWrap ? win::DT_WORDBREAK : 0u));
    return win::SIZE{r.right - r.left, r.bottom - r.top};
}

void TsBitBtn::CalcLayout() {
    CalcButtonLayout(ClientRect(), win::POINT{GlyphWidth(), GlyphHeight()}, TextRectSize(), Layout(),
                     alignment_, Margin(), Spacing(), glyphPos_, captionRect_,
                     static_cast<int>(DrawTextBiDiModeFlags(0)));
}

// Derives the rectangle from the last CalcLayout(), so it is out of date if the layout has not
// been run since a change. A pressed glyph moves one pixel right and down, as the caption does. A
// reflected one moves up by a sixth of its height: 24 pixels high, it rises by 4.
win::RECT TsBitBtn::ImgRect() {
    win::RECT r{glyphPos_.x, glyphPos_.y, glyphPos_.x + GlyphWidth(), glyphPos_.y + GlyphHeight()};
    if (CurrentState() == 2) win::OffsetRect(&r, 1, 1);
    if (core_.Reflected) win::OffsetRect(&r, 0, -((r.bottom - r.top) / 6));
    return r;
}

// Collects the present values afresh on each call. Rect already includes the pressed and reflected
// shifts, so they must not be added again.
TBtnGlyphParams TsBitBtn::GlyphParams() {
    TBtnGlyphParams p;
    p.Images = images_;
    p.Glyph = Glyph();
    p.ImageIndex = imageIndex_;
    p.Rect = ImgRect();
    p.NumGlyphs = NumGlyphs();
    p.Blend = blend_;
    p.Down = core_.Down;
    p.Grayed = grayed_;
    p.State = CurrentState();
    p.DisabledGlyphKind = disabledGlyphKind_;
    p.Reflected = core_.Reflected;
    return p;
}

// ---- Drawing -----------------------------------------------------------------------------------------

void TsBitBtn::DrawCaption(fw::TCanvas* Canvas) {
    // A null Canvas means the cache bitmap, as PrepareCache() uses it.
    if (Canvas == nullptr) Canvas = skinData_->CacheBitmap->Canvas();
    Canvas->Font()->Assign(Font());
    Canvas->Brush()->SetStyle(fw::bsClear);
    win::RECT r = captionRect_;
    if (CurrentState() == 2) win::OffsetRect(&r, 1, 1);
    win::UINT flags = GetStringFlags(this, textAlignment_) | win::DT_EXPANDTABS | win::DT_END_ELLIPSIS;
    if (core_.WordWrap) flags |= win::DT_WORDBREAK;
    if (UseRightToLeftReading()) flags |= win::DT_RTLREADING;
    const std::string text = Caption();
    if (skinData_->Skinned()) {
        // DoDrawText() writes to the cache canvas whatever Canvas is; only the focus frame below
        // goes to Canvas. r is passed by reference, so the frame follows the rectangle as the text
        // call leaves it.
        DoDrawText(r, flags);
        TsSkinArrays* manager = SkinOf(skinData_->GetSkinManager());
        const bool sectionShowsFocus =
            manager != nullptr && manager->SectionAt(skinData_->SectionIndex)->ShowFocus;
        if (Enabled() && Focused() && !text.empty() && sectionShowsFocus && core_.ShowFocus && showCaption_) {
            // A positive margin grows the frame outwards from the caption: with 1, a span of 20 to
            // 60 becomes 19 to 61.
            win::InflateRect(&r, core_.FocusMargin, core_.FocusMargin);
            FocusRect(Canvas, r, fw::clBtnFace, fw::clBlack);
        }
        return;
    }
    win::HDC dc = Canvas->Handle();
    win::SetBkMode(dc, win::TRANSPARENT);
    if (Enabled()) {
        win::SetTextColor(dc, fw::ColorToRGB(Font()->Color()));
        mvDrawText(dc, text, r, flags);
    } else {
        // Disabled text looks engraved: a light copy one pixel right and down, then the dark text
        // over it. The order matters, as the dark copy must end up on top.
        win::RECT shifted = r;
        win::OffsetRect(&shifted, 1, 1);
        win::SetTextColor(dc, fw::ColorToRGB(fw::clBtnHighlight));
        mvDrawText(dc, text, shifted, flags);
        win::SetTextColor(dc, fw::ColorToRGB(fw::clBtnShadow));
        mvDrawText(dc, text, r, flags);
    }
}

void TsBitBtn::DoDrawText(win::RECT& R, win::UINT Flags) {
    const std::string text = Caption();
    // The last argument is true for both hot (1) and pressed (2), so these two states share one
    // text look.
    mvWriteTextEx(skinData_->CacheBitmap->Canvas(), &text, true, R,
                  static_cast<win::UINT>(DrawTextBiDiModeFlags(static_cast<long>(Flags))), skinData_.get(),
                  CurrentState() != 0);
}

void TsBitBtn::PrepareCache() {
    if (Spacing() != lastSpacing_) lastSpacing_ = Spacing();
    TCacheInfo parentCI;
    const int state = core_.PaintBackground(parentCI);
    core_.RenewRegion();
    // The border is painted once, either here, beneath caption and glyph, or after them below.
    if (drawOverBorder_) core_.PaintBorder(state);
    core_.ApplyColorChanges();
    CalcLayout();
    if (showCaption_) DrawCaption(nullptr);
    DrawBtnGlyph(this, nullptr);
    if (!drawOverBorder_) core_.PaintBorder(state);
    // Dimming follows caption, glyph and border so that it covers them all. OnPaint comes later,
    // so what a handler draws is not dimmed.
    core_.DimIfDisabled();
    OnPaint(this, skinData_->CacheBitmap.get());
    skinData_->BackgroundStale = false;
}

void TsBitBtn::StdDrawItem(const win::DRAWITEMSTRUCT& di) {
    CalcLayout();
    fw::TCanvas canvas;
    canvas.SetHandle(di.hDC);
    canvas.Font()->Assign(Font());
    win::RECT r = ClientRect();
    const bool pressed = (di.itemState & win::ODS_SELECTED) != 0;
    const bool focused = (di.itemState & win::ODS_FOCUS) != 0;
    win::UINT flags = win::DFCS_BUTTONPUSH | win::DFCS_ADJUSTRECT;
    if (pressed) flags |= win::DFCS_PUSHED;
    if (di.itemState & win::ODS_DISABLED) flags |= win::DFCS_INACTIVE;
    // The default or focused button gets a frame one pixel wide, and the face shrinks to fit
    // inside it: 75 by 25 becomes 1,1 to 74,24.
    if (core_.ActiveDefault || focused) {
        canvas.Pen()->SetColor(fw::clWindowFrame);
        canvas.Brush()->SetStyle(fw::bsClear);
        canvas.Rectangle(r.left, r.top, r.right, r.bottom);
        win::InflateRect(&r, -1, -1);
    }
    if (pressed) {
        canvas.Pen()->SetColor(fw::clBtnShadow);
        canvas.Brush()->SetStyle(fw::bsSolid);
        canvas.Brush()->SetColor(fw::clBtnFace);
        canvas.Rectangle(r.left, r.top, r.right, r.bottom);
    } else {
        win::DrawFrameControl(di.hDC, &r, win::DFC_BUTTON, flags);
    }
    // Here both conditions are needed, unlike the frame above. The rectangle starts again from the
    // full client area, so its inset is 4 pixels with or without that frame.
    if (core_.ActiveDefault && focused) {
        win::RECT f = ClientRect();
        win::InflateRect(&f, -4, -4);
        win::DrawFocusRect(di.hDC, &f);
    }
    if (showCaption_) DrawCaption(&canvas);
    DrawBtnGlyph(this, &canvas);
    // The device context is only borrowed from the caller, so it is detached before the local
    // canvas is destroyed.
    canvas.SetHandle(nullptr);
}

// ---- Mouse -------------------------------------------------------------------------------------------

void TsBitBtn::MouseDown(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) {
    // core_ hears of the press before the inherited handler runs, so code called from there comes
    // after the button's own update; MouseUp() keeps the same order.
    core_.MouseDown(Button);
    fw::TBitBtn::MouseDown(Button, Shift, X, Y);
}

void TsBitBtn::MouseUp(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) {
    core_.MouseUp(Button, true);
    fw::TBitBtn::MouseUp(Button, Shift, X, Y);
}

// ---- Published properties ----------------------------------------------------------------------------

void TsBitBtn::Publish(fw::TPublisher<TsBitBtn>& p) {
    // Defaults given here for values held in this class's own fields repeat the field
    // initialisers, such as -1 for ImageIndex and taCenter for both alignments. Change the two
    // together.
    p.Event<void(fw::TObject*, fw::TBitmap*)>("OnPaint", &TsBitBtn::OnPaint, &TsBitBtn::OnPaint);
    p.Set("AnimatEvents", {"aeMouseEnter", "aeMouseLeave", "aeMouseDown", "aeMouseUp", "aeGlobalDef"},
          &TsBitBtn::AnimatEvents, &TsBitBtn::SetAnimatEvents)
        .SetDefault(AnimatEventBit(aeGlobalDef));
    p.Object<TsCtrlSkinData>("SkinData", &TsBitBtn::SkinData);
    p.Set("DisabledKind", {"dkBlended", "dkGrayed"}, &TsBitBtn::DisabledKind, &TsBitBtn::SetDisabledKind)
        .SetDefault(dkBlended);
    p.Bool("Down", &TsBitBtn::Down, &TsBitBtn::SetDown).SetDefault(0);
    p.Int("FocusMargin", &TsBitBtn::FocusMargin, &TsBitBtn::SetFocusMargin).SetDefault(1);
    p.Bool("ShowFocus", &TsBitBtn::ShowFocus, &TsBitBtn::SetShowFocus).SetDefault(1);
    p.Bool("WordWrap", &TsBitBtn::WordWrap, &TsBitBtn::SetWordWrap).SetDefault(1);
    p.Bool("Reflected", &TsBitBtn::Reflected, &TsBitBtn::SetReflected).SetDefault(0);
    p.Enum("Alignment", {"taLeftJustify", "taRightJustify", "taCenter"}, &TsBitBtn::Alignment,
           &TsBitBtn::SetAlignment)
        .SetDefault(fw::taCenter);
    p.Int("Blend", &TsBitBtn::Blend, &TsBitBtn::SetBlend).SetDefault(0);
    p.Set("DisabledGlyphKind", {"dgBlended", "dgGrayed"}, &TsBitBtn::DisabledGlyphKind,
          &TsBitBtn::SetDisabledGlyphKind)
        .SetDefault(dgBlended);
    p.Bool("Grayed", &TsBitBtn::Grayed, &TsBitBtn::SetGrayed).SetDefault(0);
    p.Int("ImageIndex", &TsBitBtn::ImageIndex, &TsBitBtn::SetImageIndex).SetDefault(-1);
    p.Object<fw::TCustomImageList>("Images", &TsBitBtn::Images, &TsBitBtn::SetImages);
    p.Bool("ShowCaption", &TsBitBtn::ShowCaption, &TsBitBtn::SetShowCaption).SetDefault(1);
    p.Bool("DrawOverBorder", &TsBitBtn::DrawOverBorder, &TsBitBtn::SetDrawOverBorder).SetDefault(1);
    p.Int("TextOffset", &TsBitBtn::TextOffset, &TsBitBtn::SetTextOffset).SetDefault(0);
    p.Enum("TextAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}, &TsBitBtn::TextAlignment,
           &TsBitBtn::SetTextAlignment)
        .SetDefault(fw::taCenter);
}

}  // namespace skin
