#include "skin/controls/speed_button.h"

#include <algorithm>

#include "framework/vcl/forms.h"
#include "platform/gdi/gdi.h"
#include "skin/controls/skinned_control.h"
#include "skin/core/consts.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/graphics/graph_utils.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/text_paint.h"

namespace skin {

namespace {

// Set while the drop-down menu of any speed button is open: one at a time.
bool g_dropDownOpen = false;

}  // namespace

TsSpeedButton::TsSpeedButton(fw::TComponent* AOwner)
    : fw::TSpeedButton(AOwner), skinData_(std::make_unique<TsCtrlSkinData>(this, true)) {
    skinData_->CtrlCode = 92;
    skinData_->Loaded();
}

TsSpeedButton::~TsSpeedButton() {
    if (TempControl == this) TempControl = nullptr;
}

void TsSpeedButton::Loaded() {
    fw::TSpeedButton::Loaded();
    skinData_->Loaded();
}

void TsSpeedButton::Notification(fw::TComponent* AComponent, fw::TOperation Operation) {
    fw::TSpeedButton::Notification(AComponent, Operation);
    if (Operation == fw::opRemove && AComponent != nullptr && AComponent == dropdownMenu_)
        dropdownMenu_ = nullptr;
    if (Operation == fw::opRemove && AComponent != nullptr && AComponent == images_) images_ = nullptr;
}

void TsSpeedButton::Changed() {
    skinData_->BackgroundStale = true;
    if (Visible() || HasState(fw::csDesigning)) Invalidate();
}

// ---- Properties --------------------------------------------------------------------------------------

void TsSpeedButton::SetButtonStyle(fw::TToolButtonStyle Value) {
    if (buttonStyle_ == Value) return;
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

void TsSpeedButton::SetImages(fw::TCustomImageList* Value) {
    if (images_ == Value) return;
    if (images_ != nullptr) images_->RemoveFreeNotification(this);
    images_ = Value;
    if (images_ != nullptr) images_->FreeNotification(this);
    if (!InUpdating()) Changed();
}

void TsSpeedButton::SetImageIndex(int Value) {
    if (imageIndex_ == Value) return;
    imageIndex_ = Value;
    if (!InUpdating()) Changed();
}

void TsSpeedButton::SetBlend(int Value) {
    Value = std::clamp(Value, 0, 100);
    if (blend_ == Value) return;
    blend_ = Value;
    if (!InUpdating()) Changed();
}

void TsSpeedButton::SetGrayed(bool Value) {
    if (grayed_ == Value) return;
    grayed_ = Value;
    if (!InUpdating()) Changed();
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

bool TsSpeedButton::InUpdating() const {
    return (skinData_->StateFlags & ssInUpdate) != 0;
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

// ---- State and painting ------------------------------------------------------------------------------

int TsSpeedButton::CurrentState() {
    const fw::TButtonState s = State();
    if (s == fw::bsDown || s == fw::bsExclusive || heldByMenu_) return 2;
    if (ControlIsActive(skinData_.get())) return 1;
    return 0;
}

int TsSpeedButton::ArrowState() {
    if ((droppedDown_ && dropdownMenu_ != nullptr) || Down() || State() == fw::bsDown) return 2;
    return ControlIsActive(skinData_.get()) ? 1 : 0;
}

void TsSpeedButton::PrepareCache() {
    InitCacheBmp(skinData_.get());
    fw::TBitmap* cache = skinData_->CacheBitmap;
    cache->Canvas()->Font()->Assign(Font());
    const TCacheInfo parentCI = GetParentCache(skinData_.get());
    const int aw = ArrowWidth();
    const int state = CurrentState();
    PaintItem(skinData_.get(), parentCI, true, state, win::RECT{0, 0, Width() - aw, Height()},
              win::POINT{Left(), Top()}, cache, true);
    if (showCaption_ && !Caption().empty()) {
        const std::string text = Caption();
        win::RECT r{textOffset_, 0, Width() - aw + textOffset_, Height()};
        if (state == 2) win::OffsetRect(&r, 1, 1);
        mvWriteTextEx(cache->Canvas(), &text, true, r, win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE,
                      skinData_.get(), state != 0);
    }
    // The framework's own Glyph is drawn by it when unskinned; here both kinds go through DrawGlyph.
    DrawGlyph();
    if (aw > 0) {
        const int as = ArrowState();
        PaintItem(skinData_.get(), parentCI, true, as, win::RECT{Width() - aw, 0, Width(), Height()},
                  win::POINT{Left() + Width() - aw, Top()}, cache, true);
        PaintArrowPart(cache->Canvas(), win::RECT{Width() - aw, 0, Width(), Height()}, as);
    }
    if (!Enabled()) BmpDisabledKind(cache, disabledKind_, Parent(), parentCI, win::POINT{Left(), Top()});
    skinData_->BackgroundStale = false;
}

bool TsSpeedButton::ImageValid() const {
    return images_ != nullptr && imageIndex_ >= 0 && imageIndex_ < images_->Count();
}

int TsSpeedButton::GlyphWidth() {
    const int cells = std::max(1, NumGlyphs());
    if (!Glyph()->Empty()) return Glyph()->Width() / cells;
    return ImageValid() ? images_->Width() / cells : 0;
}

int TsSpeedButton::GlyphHeight() {
    if (!Glyph()->Empty()) return Glyph()->Height();
    return ImageValid() ? images_->Height() : 0;
}

win::RECT TsSpeedButton::ImgRect() {
    const int gw = GlyphWidth(), gh = GlyphHeight();
    win::SIZE text{0, 0};
    const std::string caption = Caption();
    if (showCaption_ && !caption.empty()) {
        fw::TCanvas* canvas = skinData_->CacheBitmap->Canvas();
        canvas->Font()->Assign(Font());
        text = canvas->TextExtent(caption);
    }
    win::POINT at{};
    win::RECT textBounds{};
    CalcButtonLayout(win::RECT{0, 0, Width() - ArrowWidth(), Height()}, win::POINT{gw, gh}, text, Layout(),
                     fw::taCenter, Margin(), Spacing(), at, textBounds, 0);
    win::RECT r{at.x, at.y, at.x + gw, at.y + gh};
    if (CurrentState() == 2) win::OffsetRect(&r, 1, 1);
    if (reflected_) win::OffsetRect(&r, 0, -((r.bottom - r.top) / 6));
    return r;
}

TBtnGlyphParams TsSpeedButton::GlyphParams() {
    TBtnGlyphParams p;
    p.Images = images_;
    p.Glyph = Glyph();
    p.ImageIndex = imageIndex_;
    p.Rect = ImgRect();
    p.NumGlyphs = NumGlyphs();
    p.Blend = blend_;
    p.Down = Down();
    p.Grayed = grayed_;
    p.State = CurrentState();
    p.DisabledGlyphKind = disabledGlyphKind_;
    p.Reflected = reflected_;
    return p;
}

void TsSpeedButton::DrawGlyph() {
    if (GlyphWidth() <= 0) return;
    DrawBtnGlyph(this, skinData_->Skinned() ? skinData_->CacheBitmap->Canvas() : Canvas());
}

void TsSpeedButton::PaintArrowPart(fw::TCanvas* Canvas, const win::RECT& R, int State) {
    // A small filled triangle pointing down, in the font colour of the part's state.
    TsSkinManager* m = skinData_->GetSkinManager();
    fw::TColor colour = fw::clBtnText;
    if (m != nullptr && m->IsValidSkinIndex(skinData_->SectionIndex)) {
        const TsGeneralData& s = m->Sections[static_cast<std::size_t>(skinData_->SectionIndex)];
        colour = static_cast<fw::TColor>(State == 0 ? s.FontColor.Color : s.HotFontColor.Color);
    }
    const int shift = State == 2 ? 1 : 0;
    const int x = (R.right - R.left - 5) / 2 + R.left + shift, y = (R.bottom - R.top - 5) / 2 + R.top + shift;
    Canvas->Brush()->SetColor(colour);
    Canvas->Pen()->SetColor(colour);
    Canvas->Polygon({{x, y}, {x + 5, y}, {x + 2, y + 5}});
}

void TsSpeedButton::Paint() {
    if (Width() <= 0 || Height() <= 0) return;
    if (!skinData_->Skinned()) {
        fw::TSpeedButton::Paint();
        if (Glyph()->Empty() && ImageValid()) DrawGlyph();
        if (ArrowWidth() > 0) {
            win::RECT r{Width() - ArrowWidth(), 0, Width(), Height()};
            const bool pushed = ArrowState() == 2;
            win::DrawEdge(Canvas()->Handle(), &r, pushed ? win::EDGE_SUNKEN : win::EDGE_RAISED, win::BF_RECT);
            PaintArrowPart(Canvas(), r, pushed ? 2 : 0);
        }
        return;
    }
    // The cache follows every state change, so it is rebuilt at each paint.
    PrepareCache();
    win::BitBlt(Canvas()->Handle(), 0, 0, Width(), Height(), skinData_->CacheBitmap->Canvas()->Handle(), 0, 0,
                win::SRCCOPY);
}

// ---- Messages and the mouse --------------------------------------------------------------------------

void TsSpeedButton::WndProc(fw::TMessage& m) {
    if (m.Msg == SM_MORVANTCMD) {
        const bool own = IsOwnSkinChange(m, skinData_.get());
        switch (SkinCommandOf(m.WParam)) {
            case SKC_NEWSKIN:
            case SKC_REFRESH:
                if (!own) break;
                CommonWndProc(m, skinData_.get());
                Changed();
                return;
            case SKC_REMOVESKIN:
                if (!own || HasState(fw::csDestroying)) break;
                CommonWndProc(m, skinData_.get());
                if (Visible()) Invalidate();
                break;
            case SKC_ISSKINNED:
                m.Result = 1;
                return;
            case SKC_GETAPPLICATION:
                m.Result = reinterpret_cast<win::LRESULT>(fw::Application);
                return;
            default:
                break;
        }
    }
    switch (m.Msg) {
        case fw::CM_MOUSEENTER:
            if (Enabled() && !HasState(fw::csDesigning) && !skinData_->Hovered) {
                skinData_->Hovered = true;
                Changed();
            }
            break;
        case fw::CM_MOUSELEAVE:
            if (skinData_->Hovered) {
                skinData_->Hovered = false;
                Changed();
            }
            break;
        case fw::CM_TEXTCHANGED:
        case fw::CM_ENABLEDCHANGED:
            Changed();
            break;
        default:
            break;
    }
    CommonWndProc(m, skinData_.get());
    fw::TSpeedButton::WndProc(m);
}

void TsSpeedButton::MouseDown(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) {
    // A press switches the application's hints off until the release (or the menu's close).
    if (!ShowHintStored && fw::Application != nullptr) {
        AppShowHint = fw::Application->ShowHint();
        fw::Application->SetShowHint(false);
        ShowHintStored = true;
    }
    if (Button == fw::mbLeft && Enabled() && buttonStyle_ == fw::tbsDropDown && dropdownMenu_ != nullptr &&
        (X > Width() - kArrowWidth || !OnClick.Assigned())) {
        DropDown();
        return;
    }
    fw::TSpeedButton::MouseDown(Button, Shift, X, Y);
}

void TsSpeedButton::MouseUp(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) {
    if (ShowHintStored && fw::Application != nullptr) {
        fw::Application->SetShowHint(AppShowHint);
        ShowHintStored = false;
    }
    if (Button == fw::mbLeft && Enabled() && buttonStyle_ == fw::tbsDropDown) {
        droppedDown_ = false;
        if (TempControl == this) TempControl = nullptr;
    }
    fw::TSpeedButton::MouseUp(Button, Shift, X, Y);
}

void TsSpeedButton::DropDown() {
    // The press belongs to the menu: its release is no click.
    controlState_ &= ~fw::csClicked;
    TempControl = this;
    if (g_dropDownOpen) return;
    g_dropDownOpen = true;
    droppedDown_ = true;
    heldByMenu_ = !OnClick.Assigned();
    Changed();
    Repaint();
    // The menu's loop takes the release of the press: what the release does is done on closing.
    struct Closing {
        TsSpeedButton* button;
        ~Closing() {
            g_dropDownOpen = false;
            button->droppedDown_ = false;
            button->heldByMenu_ = false;
            if (TempControl == button) TempControl = nullptr;
            if (ShowHintStored && fw::Application != nullptr) {
                fw::Application->SetShowHint(AppShowHint);
                ShowHintStored = false;
            }
            win::POINT cursor{};
            win::GetCursorPos(&cursor);
            const win::POINT origin = button->ClientToScreen(win::POINT{0, 0});
            const bool inside = cursor.x >= origin.x && cursor.y >= origin.y &&
                                cursor.x < origin.x + button->Width() &&
                                cursor.y < origin.y + button->Height();
            if (!inside) button->Perform(fw::CM_MOUSELEAVE, 0, 0);
            button->Changed();
        }
    } closing{this};
    dropdownMenu_->SetPopupComponent(this);
    const win::POINT at = ClientToScreen(win::POINT{0, Height() + 1});
    dropdownMenu_->Popup(at.x, at.y);
}

void TsSpeedButton::Publish(fw::TPublisher<TsSpeedButton>& p) {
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
    p.Int("Blend", &TsSpeedButton::Blend, &TsSpeedButton::SetBlend).SetDefault(0);
    p.Set("DisabledGlyphKind", {"dgBlended", "dgGrayed"}, &TsSpeedButton::DisabledGlyphKind,
          &TsSpeedButton::SetDisabledGlyphKind)
        .SetDefault(dgBlended);
    p.Bool("Grayed", &TsSpeedButton::Grayed, &TsSpeedButton::SetGrayed).SetDefault(0);
    p.Int("ImageIndex", &TsSpeedButton::ImageIndex, &TsSpeedButton::SetImageIndex).SetDefault(-1);
    p.Object<fw::TCustomImageList>("Images", &TsSpeedButton::Images, &TsSpeedButton::SetImages);
    p.Bool("Reflected", &TsSpeedButton::Reflected, &TsSpeedButton::SetReflected).SetDefault(0);
    p.Object<fw::TPopupMenu>("DropdownMenu", &TsSpeedButton::DropdownMenu, &TsSpeedButton::SetDropdownMenu);
    p.Bool("ShowCaption", &TsSpeedButton::ShowCaption, &TsSpeedButton::SetShowCaption).SetDefault(1);
    p.Int("TextOffset", &TsSpeedButton::TextOffset, &TsSpeedButton::SetTextOffset).SetDefault(0);
}

}  // namespace skin
