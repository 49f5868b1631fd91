/*
 * Paints a flat button from a skin, with a caption, a glyph and an optional arrow part that opens
 * a menu, and animates its changes between normal, hovered and pressed. Setters and messages mark
 * the picture stale through Changed; Paint then has PrepareCache rebuild the cache bitmap and
 * copies it to the screen, or copies the current fade frame instead. Mouse messages pass through
 * WndProc, which updates the hover flag and calls ChangePaint to start a fade or repaint at once.
 * Event handlers may free the button during a paint, a click or an open menu, so code after such
 * calls first finds out whether it still exists.
 */
#include "skin/controls/speed_button.h"

#include <algorithm>

#include "framework/graphics/graphics.h"
#include "framework/rtl/free_watch.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/imglist.h"
#include "platform/gdi/gdi.h"
#include "skin/controls/fade.h"
#include "skin/controls/skinned_control.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/messages.h"
#include "skin/core/skin_look.h"
#include "skin/core/skinned_forms.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/mask_paint.h"
#include "skin/graphics/text_paint.h"

namespace skin {

TsSpeedButton::TsSpeedButton(fw::TComponent* AOwner)
    : fw::TSpeedButton(AOwner),
      skinData_(std::make_unique<TsCtrlSkinData>(this, true)),
      imageLink_(std::make_unique<fw::TChangeLink>()) {
    skinData_->CtrlCode = 92;
    // A graphic control on its own flag, repainted through its parent while it can be.
    skinData_->ParentUpdated = {
        .Wait = TParentUpdatedAnswer::pwOwnFlag, .Step = [this] { GraphRepaint(); }, .StepRedraws = true};
    imageLink_->OnChange = fw::TNotifyEvent(this, &TsSpeedButton::ImageListChange);
    skinData_->Loaded();
}

// The shared TempControl pointer is cleared so that it does not outlive the button. The fade is
// stopped while skinData_ still exists, because StopFading works with both, and the link leaves
// the image list so that the list cannot call a destroyed link.
TsSpeedButton::~TsSpeedButton() {
    if (CoreState().TempControl == this) CoreState().TempControl = nullptr;
    StopFading(fadeTimer_, skinData_.get());
    if (images_ != nullptr) images_->UnRegisterChanges(imageLink_.get());
}

void TsSpeedButton::Loaded() {
    fw::TSpeedButton::Loaded();
    skinData_->Loaded();
    // An image of the list wins over the bitmap glyph.
    if (HasImage() && Glyph() != nullptr && Glyph()->Width() > 0) Glyph()->Assign(nullptr);
}

// The menu and the image list belong to others and may go first. Their pointers are dropped here,
// which keeps the destructor and the setters from calling into a freed object.
void TsSpeedButton::Notification(fw::TComponent* AComponent, fw::TOperation Operation) {
    fw::TSpeedButton::Notification(AComponent, Operation);
    if (Operation != fw::opRemove || AComponent == nullptr) return;
    if (AComponent == dropdownMenu_) dropdownMenu_ = nullptr;
    if (AComponent == images_) {
        images_ = nullptr;
        // The list is already going away, so the link only forgets its sender and does not
        // unregister from it.
        imageLink_->SetSender(nullptr);
    }
}

// The stale flag is set even for a hidden button, so the change is not lost when it is shown
// later; only the repaint request is skipped. The designer shows hidden controls as well, so there
// the request is made regardless.
void TsSpeedButton::Changed() {
    skinData_->BackgroundStale = true;
    if (Visible() || HasState(fw::csDesigning)) Invalidate();
}

// ---- Properties --------------------------------------------------------------------------------------

void TsSpeedButton::SetButtonStyle(fw::TToolButtonStyle Value) {
    if (buttonStyle_ == Value) return;
    // During loading the width comes from the stored form and already counts the arrow, so
    // adjusting it would widen the button at each load. Otherwise a button of width W becomes W +
    // kArrowWidth as a drop-down and returns to W when it changes back.
    if (!HasState(fw::csLoading)) {
        // The arrow part is added to the button, not cut from its face.
        if (Value == fw::tbsDropDown)
            SetWidth(Width() + kArrowWidth);
        else if (buttonStyle_ == fw::tbsDropDown)
            SetWidth(Width() - kArrowWidth);
    }
    buttonStyle_ = Value;
    Changed();
}

// The free notification follows the pointer: the old menu stops reporting to this button and the
// new one starts, which is what lets Notification clear dropdownMenu_ in time. No repaint is
// requested, since the picture is not altered here.
void TsSpeedButton::SetDropdownMenu(fw::TPopupMenu* Value) {
    if (dropdownMenu_ == Value) return;
    if (dropdownMenu_ != nullptr) dropdownMenu_->RemoveFreeNotification(this);
    dropdownMenu_ = Value;
    if (dropdownMenu_ != nullptr) dropdownMenu_->FreeNotification(this);
}

void TsSpeedButton::SetDisabledKind(TsDisabledKind Value) {
    if (disabledKind_ == Value) return;
    disabledKind_ = Value;
    Changed();
}

void TsSpeedButton::SetTextOffset(int Value) {
    if (textOffset_ == Value) return;
    textOffset_ = Value;
    Changed();
}

void TsSpeedButton::SetShowCaption(bool Value) {
    if (showCaption_ == Value) return;
    showCaption_ = Value;
    Changed();
}

void TsSpeedButton::SetAlignment(fw::TAlignment Value) {
    if (alignment_ == Value) return;
    alignment_ = Value;
    Changed();
}

void TsSpeedButton::SetTextAlignment(fw::TAlignment Value) {
    if (textAlignment_ == Value) return;
    textAlignment_ = Value;
    Changed();
}

void TsSpeedButton::SetDrawOverBorder(bool Value) {
    if (drawOverBorder_ == Value) return;
    drawOverBorder_ = Value;
    Changed();
}

void TsSpeedButton::SetDisabledGlyphKind(TsDisabledGlyphKind Value) {
    if (disabledGlyphKind_ == Value) return;
    disabledGlyphKind_ = Value;
    Changed();
}

void TsSpeedButton::SetReflected(bool Value) {
    if (reflected_ == Value) return;
    reflected_ = Value;
    Changed();
}

// Blend, Grayed, ImageIndex and Images wait while the skin data is being updated.
void TsSpeedButton::SetBlend(int Value) {
    // Clamping comes before the comparison, so setting 150 on a button already at 100 counts as no
    // change and causes no repaint.
    Value = std::clamp(Value, 0, 100);
    if (blend_ == Value) return;
    blend_ = Value;
    if ((skinData_->StateFlags & ssInUpdate) == 0) Changed();
}

void TsSpeedButton::SetGrayed(bool Value) {
    if (grayed_ == Value) return;
    grayed_ = Value;
    if ((skinData_->StateFlags & ssInUpdate) == 0) Changed();
}

void TsSpeedButton::SetImageIndex(int Value) {
    if (imageIndex_ == Value) return;
    imageIndex_ = Value;
    if ((skinData_->StateFlags & ssInUpdate) == 0) Changed();
}

// Two ties bind the button to a list: the change link, which repaints when the images change, and
// the free notification, which clears the pointer. Both are undone on the old list before images_
// is replaced, as the old list cannot be reached afterwards.
void TsSpeedButton::SetImages(fw::TCustomImageList* Value) {
    if (images_ == Value) return;
    if (images_ != nullptr) {
        images_->UnRegisterChanges(imageLink_.get());
        images_->RemoveFreeNotification(this);
    }
    images_ = Value;
    if (images_ != nullptr) {
        images_->RegisterChanges(imageLink_.get());
        images_->FreeNotification(this);
    }
    if ((skinData_->StateFlags & ssInUpdate) == 0) Changed();
}

void TsSpeedButton::ImageListChange(fw::TObject*) {
    Changed();
}

// ---- Layout ------------------------------------------------------------------------------------------

bool TsSpeedButton::HasImage() {
    // The index is tested at each call and not when it is set, because the list may arrive later
    // than the index or lose images. The default index of -1 means no image.
    return images_ != nullptr && imageIndex_ >= 0 && imageIndex_ < images_->Count();
}

// A glyph bitmap holds its cells side by side, so a strip 64 pixels wide with 4 glyphs gives 16.
// The bitmap takes precedence over the list, and the lower limit of 1 prevents a division by zero.
int TsSpeedButton::GlyphWidth() {
    const int cells = std::max(1, NumGlyphs());
    if (Glyph() != nullptr && Glyph()->Width() > 0) return Glyph()->Width() / cells;
    if (HasImage()) return images_->Width() / cells;
    return 0;
}

// The height is not divided, since the cells lie in one row. The order of sources must stay the
// same as in GlyphWidth, or the two would describe different pictures.
int TsSpeedButton::GlyphHeight() {
    if (Glyph() != nullptr && Glyph()->Width() > 0) return Glyph()->Height();
    if (HasImage()) return images_->Height();
    return 0;
}

// Measures the caption wrapped to the room left beside the glyph; a hidden or empty caption gives
// 0 by 0. With a width of 120, a margin of 4, no arrow, a glyph of 16 and a spacing of 4, the room
// is 120 - 8 - 20 = 92. Both CaptionRect and ImgRect build on this size, so text and glyph agree.
void TsSpeedButton::TextRectSize(win::SIZE& Size) {
    Size = win::SIZE{0, 0};
    const std::string caption = Caption();
    if (!showCaption_ || caption.empty()) return;
    int room = Width() - 2 * Margin() - ArrowWidth();
    const int gw = GlyphWidth();
    // Only a glyph beside the text takes width from it; one above or below leaves the full room.
    if ((Layout() == fw::blGlyphLeft || Layout() == fw::blGlyphRight) && gw > 0) room -= gw + Spacing();
    fw::TCanvas* canvas = skinData_->CacheBitmap != nullptr ? skinData_->CacheBitmap->Canvas() : Canvas();
    // The canvas measures with its own font, so the button's font has to be put in first, or the
    // size would not match what DrawCaption draws.
    canvas->Font()->Assign(Font());
    win::RECT r{0, 0, std::max(room, 0), 0};
    // DT_CALCRECT makes the call adjust the rectangle to the text without drawing. The expand and
    // wrap flags match those in DrawCaption, so the lines break at the same places.
    mvDrawText(canvas->Handle(), caption, r, win::DT_CALCRECT | win::DT_EXPANDTABS | win::DT_WORDBREAK);
    Size = win::SIZE{r.right - r.left, r.bottom - r.top};
}

// Places the caption so that it and the glyph from ImgRect form one block inside the face. The two
// methods repeat the same arithmetic, so a change to spacing or alignment in one needs its
// counterpart in the other.
void TsSpeedButton::CaptionRect(win::RECT& R) {
    win::SIZE t{};
    TextRectSize(t);
    const int tw = t.cx, th = t.cy;
    const int gw = GlyphWidth(), gh = GlyphHeight(), aw = ArrowWidth(), gm = GenMargin(), M = Margin();
    const bool withCaption = !Caption().empty();
    const int sp = gw > 0 && withCaption ? Spacing() : 0;
    const int glyphGap = gw > 0 ? Spacing() : 0;
    const int W = Width(), H = Height();
    int left = 0, right = 0, top = 0, bottom = 0;
    switch (Layout()) {
        case fw::blGlyphLeft:
        case fw::blGlyphRight: {
            // Here d is the free space on each side of the block beyond the general margin. With W
            // 100, no arrow, glyph 16, spacing 4, text 40 and gm 4, d is (100 - 60) / 2 - 4 = 16.
            // A centred caption right of its glyph then runs from 4 + 16 + 16 + 4 = 40 to 100 - 4
            // - 16 = 80.
            const int d = (W - aw - gw - sp - tw) / 2 - gm;
            if (Layout() == fw::blGlyphLeft) {
                if (alignment_ == fw::taLeftJustify) {
                    left = gw + M + glyphGap;
                    right = W - aw - gm - 2 * d;
                } else if (alignment_ == fw::taRightJustify) {
                    left = gm + 2 * d + gw + glyphGap;
                    right = W - aw - gm;
                } else {
                    left = gm + d + gw + glyphGap;
                    right = W - aw - gm - d;
                }
            } else {
                // With the glyph on the right the text leads the block: the same numbers give 4 +
                // 16 = 20 to 60 when centred, and ImgRect puts the glyph at 64, one spacing
                // further on.
                left = alignment_ == fw::taLeftJustify    ? gm
                       : alignment_ == fw::taRightJustify ? gm + 2 * d
                                                          : gm + d;
                right = left + tw;
            }
            // Bottom mirrors top, so an odd remainder goes to the text: with H 30 and th 13, top
            // is 8 and bottom 22, one pixel more than needed.
            top = (H - th) / 2;
            bottom = H - top;
            break;
        }
        case fw::blGlyphTop:
        case fw::blGlyphBottom: {
            left = (W - tw - aw) / 2;
            right = W - left - aw;
            const int spv = gh > 0 && withCaption ? Spacing() : 0;
            // This is the vertical counterpart of d. With H 60, glyph 16, spacing 4, text 14 and
            // gm 4, e is 26 / 2 - 4 = 9, so text under the glyph runs from 16 + 4 + 9 + 4 = 33 to
            // 60 - 9 - 4 = 47.
            const int e = (H - gh - spv - th) / 2 - gm;
            if (Layout() == fw::blGlyphTop) {
                top = gh + gm + e + spv;
                bottom = H - e - gm;
            } else {
                top = gm + e;
                bottom = H - e - gm - gh - spv;
            }
            break;
        }
    }
    // The rectangle is widened by 1 pixel on the left and 2 on the right beyond the measured text.
    // The text offset moves the caption alone; ImgRect does not apply it.
    R = win::RECT{left - 1 + textOffset_, top, right + 2 + textOffset_, bottom};
    // A pressed button moves its caption one pixel right and down, and ImgRect does the same for
    // the glyph, so both sink together.
    if (CurrentState() == 2) win::OffsetRect(&R, 1, 1);
}

// Finds the glyph's place in the block that CaptionRect describes. For a centred block with W 100,
// glyph 16, spacing 4, text 40 and gm 4, dx is 16 and the glyph covers 20 to 36, which leaves the
// spacing before the text at 40.
void TsSpeedButton::ImgRect(win::RECT& R) {
    win::SIZE t{};
    TextRectSize(t);
    const int tw = t.cx, th = t.cy;
    const int gw = GlyphWidth(), gh = GlyphHeight(), aw = ArrowWidth(), gm = GenMargin();
    // The spacing counts only if a caption is really shown. Without one the text size is zero too,
    // and a 16 pixel glyph on a width of 100 lands at 42 to 58, in the middle.
    const bool c = showCaption_ && gw > 0 && !Caption().empty();
    const int s = c ? Spacing() : 0;
    const int W = Width(), H = Height();
    const int dx = (W - (aw + gw + s + tw)) / 2 - gm;
    const int dy = (H - (gh + s + th)) / 2 - gm;
    int x = 0, y = 0;
    switch (Layout()) {
        case fw::blGlyphLeft:
            x = alignment_ == fw::taLeftJustify    ? gm
                : alignment_ == fw::taRightJustify ? gm + 2 * dx
                                                   : gm + dx;
            y = (H - gh) / 2;
            break;
        case fw::blGlyphRight:
            x = alignment_ == fw::taLeftJustify    ? W - aw - gm - 2 * dx - s - gw
                : alignment_ == fw::taRightJustify ? W - aw - gw - gm
                                                   : (W - aw - gw + s + tw) / 2;
            y = (H - gh) / 2;
            break;
        case fw::blGlyphTop:
            x = (W - aw - gw) / 2 + 1;
            y = gm + dy;
            break;
        case fw::blGlyphBottom:
            x = (W - aw - gw) / 2 + 1;
            y = H - gm - dy - gh;
            break;
    }
    if (CurrentState() == 2) {
        ++x;
        ++y;
    }
    R = win::RECT{x, y, x + gw, y + gh};
    // A glyph with a reflection is lifted by a sixth of its height: one 24 pixels high moves up by
    // 4.
    if (reflected_) win::OffsetRect(&R, 0, -((R.bottom - R.top) / 6));
}

// Gathers the values the glyph painter needs at the moment of painting. The rectangle and the
// state are computed afresh, so they match the caption drawn in the same pass.
TBtnGlyphParams TsSpeedButton::GlyphParams() {
    TBtnGlyphParams p;
    p.Images = images_;
    p.Glyph = Glyph();
    p.ImageIndex = imageIndex_;
    ImgRect(p.Rect);
    p.NumGlyphs = NumGlyphs();
    p.Blend = blend_;
    p.Down = Down();
    p.Grayed = grayed_;
    p.State = CurrentState();
    p.DisabledGlyphKind = disabledGlyphKind_;
    p.Reflected = reflected_;
    return p;
}

// ---- State and painting ------------------------------------------------------------------------------

int TsSpeedButton::CurrentState() {
    // The result is 0 for normal, 1 for hovered and 2 for pressed, and pressed wins over hovered.
    // heldByMenu_ keeps the face pressed while a menu is open on a button without an OnClick
    // handler, where State() itself does not change.
    const fw::TButtonState s = State();
    if (s == fw::bsDown || s == fw::bsExclusive || heldByMenu_) return 2;
    if (ControlIsActive(skinData_.get())) return 1;
    return 0;
}

// The arrow has a state of its own: with an OnClick handler assigned, an open menu presses the
// arrow through droppedDown_ while the face stays up.
int TsSpeedButton::ArrowState() {
    if ((droppedDown_ && dropdownMenu_ != nullptr) || Down() || State() == fw::bsDown) return 2;
    return ControlIsActive(skinData_.get()) ? 1 : 0;
}

void TsSpeedButton::DrawCaption() {
    if (!showCaption_) return;
    fw::TCanvas* canvas = skinData_->CacheBitmap->Canvas();
    canvas->Font()->Assign(Font());
    canvas->Brush()->SetStyle(fw::bsClear);
    win::RECT r{};
    CaptionRect(r);
    const std::string text = Caption();
    if (text.empty()) return;
    // The single-line flag is masked off last, after both helpers have contributed, because it
    // would cancel the word wrapping that TextRectSize measured with.
    const auto flags = static_cast<win::UINT>(DrawTextBiDiModeFlags(static_cast<long>(
                           GetStringFlags(this, textAlignment_) | win::DT_EXPANDTABS | win::DT_WORDBREAK))) &
                       ~static_cast<win::UINT>(win::DT_SINGLELINE);
    // The last argument is true for both hovered and pressed, so the two states share it.
    mvWriteTextEx(canvas, &text, true, r, flags, skinData_.get(), CurrentState() != 0);
}

void TsSpeedButton::DrawGlyph() {
    DrawBtnGlyph(this, nullptr);
}

// The face (or the arrow part) in a state over R of the cache, with caption and glyph on the face.
void TsSpeedButton::PaintFace(const TCacheInfo& Background, int State, const win::RECT& R,
                              win::POINT Position) {
    fw::TBitmap* cache = skinData_->CacheBitmap.get();
    // The two parts are told apart by their left edge: the face starts at 0, the arrow part at
    // Width() - ArrowWidth(). Caption and glyph are therefore drawn once, not again for the arrow.
    const bool face = R.left == 0;
    // In this mode the item is painted complete, border included, before caption and glyph, so the
    // content lies over the border. In the other mode the border mask comes last and covers
    // content that reaches the edge.
    if (drawOverBorder_) {
        PaintItem(skinData_.get(), Background, true, State, R, Position, cache, true);
        if (face) {
            DrawCaption();
            DrawGlyph();
        }
        return;
    }
    PaintItemBG(skinData_.get(), Background, State, R, Position, cache);
    if (face) {
        DrawCaption();
        DrawGlyph();
    }
    TsSkinManager* m = skinData_->GetSkinManager();
    TsSkinArrays* skin = SkinOf(m);
    if (m != nullptr && skin->IsValidImgIndex(skinData_->BorderMaskIndex))
        DrawSkinRect(cache, R, true, Background, *skin->MaskAt(skinData_->BorderMaskIndex), State, true, m);
}

void TsSpeedButton::PrepareCache() {
    InitCacheBmp(skinData_.get());
    fw::TBitmap* cache = skinData_->CacheBitmap.get();
    cache->Canvas()->Font()->Assign(Font());
    const TCacheInfo parentCI = GetParentCache(skinData_.get());
    // A parent bitmap without width offers no background to copy. Leaving here keeps the stale
    // flag as it was, since it is cleared only at the end of a full pass.
    if (parentCI.Bmp != nullptr && parentCI.Bmp->Width() == 0) return;
    const win::RECT whole{0, 0, Width(), Height()};
    if (buttonStyle_ == fw::tbsSeparator || buttonStyle_ == fw::tbsDivider) {
        // The parent's background only (and the skin's divider in its middle).
        if (parentCI.Ready && parentCI.Bmp != nullptr) {
            // The button's place is shifted by the parent cache's own offset: with parentCI.X at 2
            // and Left() at 30, copying starts at column 32 of the parent's bitmap.
            win::BitBlt(cache->Canvas()->Handle(), 0, 0, Width(), Height(), parentCI.Bmp->Canvas()->Handle(),
                        parentCI.X + Left(), parentCI.Y + Top(), win::SRCCOPY);
        } else {
            cache->Canvas()->Brush()->SetColor(parentCI.FallbackColor);
            cache->Canvas()->FillRect(whole);
        }
        TsSkinManager* m = skinData_->GetSkinManager();
        TsSkinArrays* skinView = SkinOf(m);
        if (buttonStyle_ == fw::tbsDivider && m != nullptr) {
            const int di = skinView->GetSkinIndex("DIVIDER");
            const int mask =
                skinView->IsValidSkinIndex(di) ? skinView->GetMaskIndex(di, "DIVIDER", "BORDERSMASK") : -1;
            if (skinView->IsValidImgIndex(mask)) {
                const TsMaskData& md = *skinView->MaskAt(mask);
                const int mw = WidthOfImage(md);
                // The divider is centred and runs the full height: for a width of 20 and an image
                // 4 wide it covers 8 to 12.
                DrawSkinRect(cache, win::RECT{(Width() - mw) / 2, 0, (Width() + mw) / 2, Height()}, true,
                             MakeCacheInfo(cache), md, 0, true, m);
            }
        }
    } else {
        const int aw = ArrowWidth();
        // Rectangles are in the cache's coordinates while positions are in the parent's. The arrow
        // part below therefore passes a position moved right by the face's width, so the
        // background continues without a seam.
        PaintFace(parentCI, CurrentState(), win::RECT{0, 0, Width() - aw, Height()},
                  win::POINT{Left(), Top()});
        if (aw > 0) {
            const int as = ArrowState();
            const win::RECT part{Width() - aw, 0, Width(), Height()};
            PaintFace(parentCI, as, part, win::POINT{Left() + Width() - aw, Top()});
            PaintArrowPart(cache->Canvas(), part, as);
        }
    }
    // The disabled look is laid over the finished picture, separators and dividers included. It
    // precedes OnPaint, so what a handler draws is not dimmed.
    if (!Enabled()) BmpDisabledKind(cache, disabledKind_, Parent(), parentCI, win::POINT{Left(), Top()});
    // OnPaint may delete the button: its cache is left as it is then.
    if (OnPaint && !fw::Survives(this, [&] { OnPaint(this, cache); })) return;
    skinData_->BackgroundStale = false;
}

void TsSpeedButton::PaintArrowPart(fw::TCanvas* Canvas, const win::RECT& R, int State) {
    // A small filled triangle pointing down, in the font colour of the part's state.
    TsSkinArrays* m = SkinOf(skinData_->GetSkinManager());
    fw::TColor colour = fw::clBtnText;
    if (m != nullptr && m->IsValidSkinIndex(skinData_->SectionIndex)) {
        const TsGeneralData& s = *m->SectionAt(skinData_->SectionIndex);
        // Hovered and pressed share the hot font colour. Without a valid skin section the system's
        // button text colour set above remains.
        colour = static_cast<fw::TColor>(State == 0 ? s.FontColor.Color : s.HotFontColor.Color);
    }
    const int shift = State == 2 ? 1 : 0;
    // The triangle sits in a centred 5 by 5 box. In a part from 85 to 100, x is (15 - 5) / 2 + 85
    // = 90, giving corners at 90, 95 and 92; a pressed arrow moves one pixel right and down.
    const int x = (R.right - R.left - 5) / 2 + R.left + shift, y = (R.bottom - R.top - 5) / 2 + R.top + shift;
    Canvas->Brush()->SetColor(colour);
    Canvas->Pen()->SetColor(colour);
    Canvas->Polygon({{x, y}, {x + 5, y}, {x + 2, y + 5}});
}

// Chooses between three sources: the framework's own drawing when there is no skin, the working
// bitmap of a running fade, or a freshly built cache.
void TsSpeedButton::Paint() {
    TsSkinLook* m = LookOf(skinData_->GetSkinManager());
    // The section index may still be unresolved if the skin became active after the button was set
    // up, so it is looked up before Skinned() is asked.
    if (m != nullptr && m->Active() && skinData_->SectionIndex < 1) skinData_->UpdateIndexes();
    if (Width() <= 0 || Height() <= 0) return;
    if (!skinData_->Skinned()) {
        if (buttonStyle_ == fw::tbsSeparator) return;
        if (buttonStyle_ == fw::tbsDivider) {
            win::RECT r{0, 0, 2, Height()};
            win::DrawEdge(Canvas()->Handle(), &r, win::BDR_SUNKENOUTER, win::BF_RECT);
            return;
        }
        fw::TSpeedButton::Paint();
        // The framework's button draws a glyph bitmap only: an image of the button's list is drawn
        // here, as it is on the skin.
        if (Glyph()->Empty() && Images() != nullptr && ImageIndex() >= 0 && ImageIndex() < Images()->Count())
            DrawBtnGlyph(this, Canvas());
        if (ArrowWidth() > 0) {
            win::RECT r{Width() - ArrowWidth(), 0, Width(), Height()};
            const bool pushed = ArrowState() == 2;
            win::DrawEdge(Canvas()->Handle(), &r, pushed ? win::EDGE_SUNKEN : win::EDGE_RAISED, win::BF_RECT);
            PaintArrowPart(Canvas(), r, pushed ? 2 : 0);
        }
        return;
    }
    if (FadeFrameShown()) {
        fw::TBitmap* work = fadeTimer_->BmpWork.get();
        win::BitBlt(Canvas()->Handle(), 0, 0, Width(), Height(), work->Canvas()->Handle(), 0, 0,
                    win::SRCCOPY);
        return;
    }
    // The cache follows every state change, so it is rebuilt at each paint; its OnPaint may delete
    // the button.
    if (!fw::Survives(this, [this] { PrepareCache(); })) return;
    // While the button is itself being painted into another control's cache, its siblings are
    // skipped. Otherwise two overlapping buttons would go on painting each other without end.
    if ((ControlState() & fw::csPaintCopy) == 0) PaintSiblings();
    win::BitBlt(Canvas()->Handle(), 0, 0, Width(), Height(), skinData_->CacheBitmap->Canvas()->Handle(), 0, 0,
                win::SRCCOPY);
}

// Controls of the parent that overlap the button (one of their corners lies on it) are painted
// into its cache, so the button's picture does not cover them.
void TsSpeedButton::PaintSiblings() {
    fw::TWinControl* parent = Parent();
    fw::TBitmap* cache = skinData_->CacheBitmap.get();
    if (parent == nullptr || cache == nullptr) return;
    const win::RECT own = BoundsRect();
    for (int i = 0; i < parent->ControlCount(); ++i) {
        fw::TControl* c = parent->Controls(i);
        if (c == this || !c->Visible()) continue;
        const win::POINT topLeft{c->Left(), c->Top()};
        const win::POINT bottomRight{c->Left() + c->Width(), c->Top() + c->Height()};
        if (!win::PtInRect(&own, topLeft) && !win::PtInRect(&own, bottomRight)) continue;
        const win::HDC dc = cache->Canvas()->Handle();
        // The saved state brings back the origin and the clip region after each sibling, so that
        // shifts do not add up and the copy in Paint starts at the true origin.
        const int saved = win::SaveDC(dc);
        // Remembers whether the flag was already set, so that a flag belonging to an outer paint
        // is not cleared afterwards.
        const bool copying = (c->ControlState() & fw::csPaintCopy) != 0;
        c->SetControlState(c->ControlState() | fw::csPaintCopy);
        // The origin moves to the sibling's corner, so it can paint from 0, 0 as usual: a button
        // at 100 and a sibling at 130 give a shift of 30. The clip is set after this and is thus
        // in the sibling's coordinates.
        win::OffsetViewportOrgEx(dc, c->Left() - Left(), c->Top() - Top(), nullptr);
        win::IntersectClipRect(dc, 0, 0, c->Width(), c->Height());
        c->Perform(win::WM_PAINT, reinterpret_cast<win::WPARAM>(dc), 0);
        if (!copying) c->SetControlState(c->ControlState() & ~fw::csPaintCopy);
        win::RestoreDC(dc, saved);
    }
}

// The result tells whether the button still exists, not whether it was painted: a skipped paint
// also returns true. After false, callers must not touch any member.
bool TsSpeedButton::GraphRepaint() {
    if ((ControlState() & fw::csCreating) != 0 || HasState(fw::csDestroying) || HasState(fw::csLoading) ||
        Parent() == nullptr || !Visible() || !Parent()->HandleAllocated())
        return true;
    // The paint is done at once, and raises OnPaint, which may delete the button.
    return fw::Survives(this, [this] { Repaint(); });
}

// ---- Fading ------------------------------------------------------------------------------------------

bool TsSpeedButton::FadeFrameShown() const {
    // The width is compared because a frame made before the button was resized no longer fits;
    // Paint then builds the cache instead.
    return fadeTimer_ != nullptr && fadeTimer_->Enabled() && fadeTimer_->BmpWork->Width() == Width();
}

// Shows a state change by a fade if all conditions hold, otherwise by an immediate repaint. It
// returns false when that repaint deleted the button, and the caller must then leave at once.
bool TsSpeedButton::ChangePaint(bool Half, bool Animate) {
    TsCommonData* data = skinData_.get();
    // Presses and releases use half the frames: 10 become 5, while 1 becomes 0 and so leads to a
    // plain repaint. The cache must exist at the current width, because it is the picture the fade
    // starts from.
    const int frames = Half ? FadingIterations(data) / 2 : FadingIterations(data);
    if (Animate && !CoreState().aSkinChanging && data->Skinned() && FadingEnabled(data) &&
        !CoreState().FadingForbidden && frames > 0 && data->CacheBitmap != nullptr &&
        data->CacheBitmap->Width() == Width()) {
        data->BackgroundStale = true;
        // The fade goes on with the button's timer and pictures while its frames paint, and
        // OnPaint runs at each: the handler frees the button with Free(), never by delete.
        const fw::TDispatchHold hold(this, true);
        StartFade(Half);
    } else {
        data->BackgroundStale = true;
        // A fade in progress has to end first, or Paint would show its frame instead of the new
        // state.
        StopFading(fadeTimer_, data);
        if (!GraphRepaint()) return false;
    }
    ShowGlowingIfNeeded(data, Half, nullptr);
    return true;
}

void TsSpeedButton::StartFade(bool Half) {
    if (HasState(fw::csDesigning)) return;
    TsCommonData* data = skinData_.get();
    int level = 1;
    if (fadeTimer_ != nullptr) {
        // A fade that is still running goes on from where it is.
        level = std::max(1, fadeTimer_->Iterations - fadeTimer_->FadeLevel);
        StopFading(fadeTimer_, data);
    }
    if (!FadingEnabled(data) || CoreState().FadingForbidden) return;
    fadeTimer_ = std::make_unique<TsAnimTimer>(nullptr);
    fadeTimer_->SetOwnerData(data);
    if (Half) fadeTimer_->Iterations /= 2;
    fadeTimer_->FadeLevel = level;
    // The old picture must be copied before PrepareCache, which redraws the same cache in the new
    // state.
    fadeTimer_->BmpFrom->Assign(data->CacheBitmap.get());
    // The cache's OnPaint may delete the button.
    if (!fw::Survives(this, [this] { PrepareCache(); })) return;
    UpdateCorners(data, CurrentState());
    // The timer is enabled first because FadeFrameShown accepts frames only from an enabled one;
    // DoFade is then called directly instead of waiting for the first tick.
    fadeTimer_->SetEnabled(true);
    fadeTimer_->DoFade();
}

void TsSpeedButton::StopFade() {
    if (HasState(fw::csDestroying) || HasState(fw::csDesigning) || fadeTimer_ == nullptr) return;
    fadeTimer_->SetEnabled(false);
    // The level is read before StopFading gets hold of the timer. A fade at level 0 needs no
    // closing repaint.
    const bool drawn = fadeTimer_->FadeLevel != 0;
    StopFading(fadeTimer_, skinData_.get());
    if (drawn) {
        skinData_->BackgroundStale = true;
        static_cast<void>(GraphRepaint());  // the last step: a deleted button is left alone
    }
}

// ---- Messages and the mouse --------------------------------------------------------------------------

void TsSpeedButton::WndProc(fw::TMessage& m) {
    TsCommonData* data = skinData_.get();
    // Commands that end in return are finished here; those that break go on to the common handling
    // and the framework's handler below.
    if (m.Msg == SM_MORVANTCMD) {
        if (SkinCommandOf(m.WParam) == SKC_PARENTUPDATED) {
            // The answer repaints the button, whose OnPaint may delete it.
            const fw::TFreeWatch watch(this);
            if (data->AnswerParentUpdated() || watch.Freed()) return;
        }
        const bool own = IsOwnSkinChange(m, data);
        switch (SkinCommandOf(m.WParam)) {
            case SKC_NEWSKIN:
            case SKC_REFRESH:
                if (!own) break;
                CommonWndProc(m, data);
                Changed();
                return;
            case SKC_REMOVESKIN:
                if (!own || HasState(fw::csDestroying)) break;
                StopFading(fadeTimer_, data);
                CommonWndProc(m, data);
                if (Visible()) Invalidate();
                break;
            case SKC_ISSKINNED:
                m.Result = 1;
                return;
            case SKC_GETAPPLICATION:
                m.Result = reinterpret_cast<win::LRESULT>(fw::Application);
                return;
            case SKC_REPAINTNOW:
                // A fade frame is ready (or a repaint is wanted at once).
                data->UpdatingFlag = false;
                data->BackgroundStale = true;
                // On false the button and its skin data are gone, so even data must not be used
                // any more.
                if (!GraphRepaint()) return;
                break;
            case SKC_STOPFADING:
                StopFade();
                return;
            default:
                break;
        }
    }
    const bool running = !HasState(fw::csDesigning);
    switch (m.Msg) {
        case fw::CM_MOUSEENTER:
            // The hover flag guards against repeated enter messages, which would restart the fade.
            // It is kept without a skin as well, and set before painting because the new picture
            // depends on it.
            if (Enabled() && running && !data->Hovered) {
                data->Hovered = true;
                if (data->Skinned() &&
                    !ChangePaint(false, EventEnabled(aeMouseEnter, animatEvents_, nullptr)))
                    return;
            }
            break;
        case fw::CM_MOUSELEAVE:
            // Enabled() is not asked here, so a button disabled under the pointer still loses its
            // hover mark.
            if (data->Hovered) {
                data->Hovered = false;
                if (data->Skinned() && Visible()) {
                    if (!ChangePaint(false, EventEnabled(aeMouseLeave, animatEvents_, nullptr))) return;
                } else {
                    Changed();
                }
            }
            break;
        case win::WM_LBUTTONUP:
            // A press fade still on show is ended, so that paints raised by the release come from
            // the cache and not from an old frame.
            if (running && FadeFrameShown()) {
                StopFading(fadeTimer_, data);
                data->BackgroundStale = true;
            }
            break;
        case fw::CM_TEXTCHANGED:
            Changed();
            break;
        case fw::CM_ENABLEDCHANGED:
            // Without this, frames of the enabled look could still be shown on a button that is
            // now disabled.
            if (!Enabled()) StopFading(fadeTimer_, data);
            Changed();
            break;
        default:
            break;
    }
    // The number is copied because m is handed to two handlers by reference before the last test
    // needs it.
    const win::UINT msg = m.Msg;
    CommonWndProc(m, data);
    {
        // A press may open the drop-down menu, whose handlers may free the button; a release
        // clicks, and the pointer coming and going raises OnMouseEnter and OnMouseLeave: each
        // handler may free it.
        const fw::TFreeWatch watch(this);
        fw::TSpeedButton::WndProc(m);
        if (watch.Freed()) return;
    }
    // Press and release are animated only now, since the framework's handler has just changed
    // State() and the new picture is built from it. Hover changes, which do not depend on that
    // state, were painted before it.
    if (HasState(fw::csDestroying) || !data->Skinned() || !running) return;
    if (msg == win::WM_LBUTTONDOWN || msg == win::WM_LBUTTONDBLCLK)
        ChangePaint(true, EventEnabled(aeMouseDown, animatEvents_, nullptr));
    else if (msg == win::WM_LBUTTONUP)
        ChangePaint(true, EventEnabled(aeMouseUp, animatEvents_, nullptr));
}

void TsSpeedButton::MouseDown(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) {
    // A press switches the application's hints off until the release (or the menu's close).
    if (!CoreState().ShowHintStored && fw::Application != nullptr) {
        CoreState().AppShowHint = fw::Application->ShowHint();
        fw::Application->SetShowHint(false);
        CoreState().ShowHintStored = true;
    }
    // A press on the arrow opens the menu; without an OnClick handler, one on the face does too.
    // The framework's MouseDown is skipped in that case, so the pressed look comes from
    // droppedDown_ and heldByMenu_.
    if (Button == fw::mbLeft && Enabled() && buttonStyle_ == fw::tbsDropDown && dropdownMenu_ != nullptr &&
        (X > Width() - kArrowWidth || !OnClick.Assigned())) {
        DropDown();
        return;
    }
    fw::TSpeedButton::MouseDown(Button, Shift, X, Y);
}

void TsSpeedButton::MouseUp(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) {
    if (CoreState().ShowHintStored && fw::Application != nullptr) {
        fw::Application->SetShowHint(CoreState().AppShowHint);
        CoreState().ShowHintStored = false;
    }
    if (Button == fw::mbLeft && Enabled() && buttonStyle_ == fw::tbsDropDown) {
        droppedDown_ = false;
        if (CoreState().TempControl == this) CoreState().TempControl = nullptr;
    }
    // The framework's part comes last because it raises the click, whose handler may free the
    // button; nothing of the button is touched after it.
    fw::TSpeedButton::MouseUp(Button, Shift, X, Y);
}

void TsSpeedButton::DropDown() {
    // The press belongs to the menu: its release is no click.
    controlState_ &= ~fw::csClicked;
    CoreState().TempControl = this;
    // Popup runs its own message loop, so another press can arrive while this method is still
    // waiting. The flag keeps that press from opening the menu a second time.
    if (dropDownOpen_) return;
    dropDownOpen_ = true;
    droppedDown_ = true;
    // Without a click handler the whole button serves the menu, so the face is held down too and
    // not just the arrow.
    heldByMenu_ = !OnClick.Assigned();
    Changed();
    // The pressed look is painted at once, before Popup holds up this method until the menu
    // closes.
    Repaint();
    // The menu's loop takes the release of the press: what the release does is done on closing.
    // The menu's handlers may free the button (close the form that holds it): the button is then
    // left alone, and only the application's state is put back.
    struct Closing {
        TsSpeedButton* button;
        fw::TFreeWatch watch{button};
        // The destructor runs however Popup ends, by an exception too. Until the watch is asked,
        // the button's address is only compared and never followed, so the shared state is
        // restored even if the button is gone.
        ~Closing() {
            if (CoreState().TempControl == button) CoreState().TempControl = nullptr;
            if (CoreState().ShowHintStored && fw::Application != nullptr) {
                fw::Application->SetShowHint(CoreState().AppShowHint);
                CoreState().ShowHintStored = false;
            }
            if (watch.Freed()) return;
            button->dropDownOpen_ = false;
            button->droppedDown_ = false;
            button->heldByMenu_ = false;
            win::POINT cursor{};
            win::GetCursorPos(&cursor);
            const win::POINT origin = button->ClientToScreen(win::POINT{0, 0});
            const bool inside = cursor.x >= origin.x && cursor.y >= origin.y &&
                                cursor.x < origin.x + button->Width() &&
                                cursor.y < origin.y + button->Height();
            // The menu's loop took the mouse messages, so a pointer that moved away was not
            // noticed and the hover would stick. For a button at 200 with a width of 80, a cursor
            // at 279 is inside and one at 280 is outside.
            if (!inside) button->Perform(fw::CM_MOUSELEAVE, 0, 0);
            button->Changed();
        }
    } closing{this};
    dropdownMenu_->SetPopupComponent(this);
    // The menu opens one pixel below the button: with a height of 24 it starts at row 25, level
    // with the left edge.
    const win::POINT at = ClientToScreen(win::POINT{0, Height() + 1});
    dropdownMenu_->Popup(at.x, at.y);
}

// Values arrive through the same setters as in code, so a published Blend is clamped as well, and
// ButtonStyle leaves the width alone during loading. The names in each list stand in the order of
// the values they denote, so new ones must keep that order.
void TsSpeedButton::Publish(fw::TPublisher<TsSpeedButton>& p) {
    p.Event<void(fw::TObject*, fw::TBitmap*)>("OnPaint", &TsSpeedButton::OnPaint, &TsSpeedButton::OnPaint);
    p.Enum("Alignment", {"taLeftJustify", "taRightJustify", "taCenter"}, &TsSpeedButton::Alignment,
           &TsSpeedButton::SetAlignment)
        .SetDefault(fw::taCenter);
    p.Int("Blend", &TsSpeedButton::Blend, &TsSpeedButton::SetBlend).SetDefault(0);
    p.Set("DisabledGlyphKind", {"dgBlended", "dgGrayed"}, &TsSpeedButton::DisabledGlyphKind,
          &TsSpeedButton::SetDisabledGlyphKind)
        .SetDefault(dgBlended);
    p.Bool("DrawOverBorder", &TsSpeedButton::DrawOverBorder, &TsSpeedButton::SetDrawOverBorder).SetDefault(1);
    p.Bool("Grayed", &TsSpeedButton::Grayed, &TsSpeedButton::SetGrayed).SetDefault(0);
    p.Int("ImageIndex", &TsSpeedButton::ImageIndex, &TsSpeedButton::SetImageIndex).SetDefault(-1);
    p.Object<fw::TCustomImageList>("Images", &TsSpeedButton::Images, &TsSpeedButton::SetImages);
    p.Bool("Reflected", &TsSpeedButton::Reflected, &TsSpeedButton::SetReflected).SetDefault(0);
    p.Enum("TextAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}, &TsSpeedButton::TextAlignment,
           &TsSpeedButton::SetTextAlignment)
        .SetDefault(fw::taCenter);
    p.Set("AnimatEvents", {"aeMouseEnter", "aeMouseLeave", "aeMouseDown", "aeMouseUp", "aeGlobalDef"},
          &TsSpeedButton::AnimatEvents, &TsSpeedButton::SetAnimatEvents)
        .SetDefault(AnimatEventBit(aeGlobalDef));
    p.Object<TsCtrlSkinData>("SkinData", &TsSpeedButton::SkinData);
    p.Enum("ButtonStyle", {"tbsButton", "tbsCheck", "tbsDropDown", "tbsSeparator", "tbsDivider"},
           &TsSpeedButton::ButtonStyle, &TsSpeedButton::SetButtonStyle)
        .SetDefault(fw::tbsButton);
    p.Set("DisabledKind", {"dkBlended", "dkGrayed"}, &TsSpeedButton::DisabledKind,
          &TsSpeedButton::SetDisabledKind)
        .SetDefault(dkBlended);
    p.Object<fw::TPopupMenu>("DropdownMenu", &TsSpeedButton::DropdownMenu, &TsSpeedButton::SetDropdownMenu);
    p.Bool("ShowCaption", &TsSpeedButton::ShowCaption, &TsSpeedButton::SetShowCaption).SetDefault(1);
    p.Int("TextOffset", &TsSpeedButton::TextOffset, &TsSpeedButton::SetTextOffset).SetDefault(0);
}

// The type is checked before the static cast, so other controls simply give false. Control itself
// is followed without a test and must not be null. The answer also holds for an unskinned button,
// as WndProc tracks the hover either way.
bool SkinnedSpeedButtonHovered(fw::TControl* Control) {
    if (!Control->Is<TsSpeedButton>()) return false;
    const auto* button = static_cast<TsSpeedButton*>(Control);
    return button->SkinData() != nullptr && button->SkinData()->Hovered;
}

}  // namespace skin
