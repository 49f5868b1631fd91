#include "skin/controls/skinned_edit.h"

#include <functional>
#include <optional>
#include <string>

#include "framework/rtl/free_watch.h"
#include "framework/vcl/forms.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/utf8.h"
#include "skin/controls/labels.h"
#include "skin/controls/mask_edit.h"
#include "skin/controls/skinned_combo.h"
#include "skin/controls/skinned_combo_ex.h"
#include "skin/controls/skinned_control.h"
#include "skin/core/core_state.h"
#include "skin/core/skin_look.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/text_paint.h"

namespace skin {

int EditFrameWidth(const fw::TCustomEdit* Edit) {
    if (Edit->BorderStyle() == fw::bsNone) return 0;
    return Edit->Ctl3D() ? 2 : 1;
}

void BoundLabelFollows(const fw::TMessage& Message, fw::TControl* Control, TsBoundLabel* BoundLabel,
                       TsDisabledKind DisabledKind) {
    if (BoundLabel == nullptr) return;
    TsEditLabel* label = BoundLabel->TheLabel();
    if (label == nullptr) return;
    switch (Message.Msg) {
        case win::WM_SIZE:
        case win::WM_WINDOWPOSCHANGED:
            break;
        case fw::CM_VISIBLECHANGED:
            label->SetVisible(Control->Visible());
            break;
        case fw::CM_ENABLEDCHANGED:
            label->SetEnabled(Control->Enabled() || (DisabledKind & dkBlended) == 0);
            break;
        case fw::CM_BIDIMODECHANGED:
            label->SetBiDiMode(Control->BiDiMode());
            break;
        default:
            return;
    }
    BoundLabel->AlignLabel();
}

void CopyCacheTo(win::HDC DC, TsCommonData* SkinData, int Width, int Height) {
    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    if (cache == nullptr || DC == nullptr) return;
    win::BitBlt(DC, 0, 0, Width, Height, cache->Canvas()->Handle(), 0, 0, win::SRCCOPY);
}

void RefreshClipped(TsCommonData* SkinData, fw::TControl* Control) {
    fw::TWinControl* parent = Control->Parent();
    SkinData->BackgroundStale = SkinData->BackgroundStale || SkinData->Clipped ||
                                (parent != nullptr && GetBoolMsg(parent, SKC_GETCLIPPED));
    if (parent != nullptr) SkinData->Clipped = !RectInRect(parent->ClientRect(), Control->BoundsRect());
}

TWindowDC::TWindowDC(win::HWND Handle, win::HDC Given)
    : handle_(Handle), dc_(Given != nullptr ? Given : win::GetWindowDC(Handle)), own_(Given == nullptr) {
    saved_ = dc_ != nullptr ? win::SaveDC(dc_) : 0;
}

TWindowDC::~TWindowDC() {
    if (dc_ == nullptr) return;
    win::RestoreDC(dc_, saved_);
    if (own_) win::ReleaseDC(handle_, dc_);
}

namespace {

// BeginPaint and EndPaint around a paint handler, unless an animation is being prepared.
class TPaintBracket {
public:
    explicit TPaintBracket(win::HWND Handle) : handle_(CoreState().InAnimationProcess ? nullptr : Handle) {
        if (handle_ != nullptr) win::BeginPaint(handle_, &ps_);
    }
    ~TPaintBracket() {
        if (handle_ != nullptr) win::EndPaint(handle_, &ps_);
    }
    TPaintBracket(const TPaintBracket&) = delete;
    TPaintBracket& operator=(const TPaintBracket&) = delete;

private:
    win::HWND handle_;
    win::PAINTSTRUCT ps_{};
};

bool Loading(const fw::TComponent* c) {
    return c->HasState(fw::csLoading);
}

}  // namespace

// ---- TsEdit ------------------------------------------------------------------------------------------

TsEdit::TsEdit(fw::TComponent* AOwner)
    : fw::TEdit(AOwner), skinData_(std::make_unique<TsCtrlSkinData>(this, true)) {
    skinData_->CtrlCode = 3;
    // The frame is the edit's non-client area, which Repaint leaves alone.
    skinData_->ParentUpdated = {.Wait = TParentUpdatedAnswer::pwParent, .Frame = true};
    boundLabel_ = std::make_unique<TsBoundLabel>(this, skinData_.get());
    skinData_->Loaded();
}

TsEdit::~TsEdit() {
    boundLabel_.reset();
}

void TsEdit::Loaded() {
    fw::TEdit::Loaded();
    skinData_->Loaded();
}

void TsEdit::SetDisabledKind(TsDisabledKind Value) {
    if (Value == disabledKind_) return;
    disabledKind_ = Value;
    skinData_->Invalidate();
}

bool TsEdit::SkinCommand(fw::TMessage& m) {
    if (m.Msg != SM_MORVANTCMD) return false;
    const bool own = IsOwnSkinChange(m, skinData_.get());
    switch (SkinCommandOf(m.WParam)) {
        case SKC_NEWSKIN:
        case SKC_REMOVESKIN:
            if (!own) return false;
            CommonWndProc(m, skinData_.get());
            return true;
        case SKC_REFRESH:
            if (!own) return false;
            CommonWndProc(m, skinData_.get());
            if (!CoreState().InAnimationProcess && HandleAllocated() && Visible())
                win::RedrawWindow(Handle(), nullptr, nullptr,
                                  win::RDW_FRAME | win::RDW_ERASE | win::RDW_INVALIDATE);
            return true;
        case SKC_ISSKINNED:
            m.Result = 1;
            return true;
        case SKC_PREPARECACHE:
            if (skinData_->Skinned()) PrepareCache();
            return true;
        case SKC_MOVENEEDSREPAINT:
            m.LParam = 0;
            return true;
        case SKC_GETCOLOR:
            if (skinData_->Skinned()) return false;
            m.Result = static_cast<win::LRESULT>(fw::ColorToRGB(Color()));
            return true;
        case SKC_GETAPPLICATION:
            m.Result = reinterpret_cast<win::LRESULT>(fw::Application);
            return true;
        default:
            return false;
    }
}

void TsEdit::WndProc(fw::TMessage& m) {
    // Nothing of the edit is touched after these: a handler of its mouse events may free it.
    if (SkinTakesNoPart(m)) {
        fw::TEdit::WndProc(m);
        return;
    }
    if (SkinCommand(m)) return;
    if (!ControlIsReady(this) || !skinData_->Skinned()) {
        // The edit's handlers (OnExit, OnChange) may free it.
        if (!fw::Survives(this, [&] { fw::TEdit::WndProc(m); })) return;
    } else if (SkinnedMessage(m)) {
        return;
    }
    BoundLabelFollows(m, this, boundLabel_.get(), disabledKind_);
}

bool TsEdit::SkinnedMessage(fw::TMessage& m) {
    switch (m.Msg) {
        case win::WM_PAINT:
            skinData_->SetUpdating(skinData_->GetUpdating());
            if (CoreState().InAnimationProcess || skinData_->UpdatingFlag) {
                TPaintBracket bracket(Handle());
            } else if (Enabled()) {
                fw::TEdit::WndProc(m);
            } else {
                OurPaintHandler(reinterpret_cast<win::HDC>(m.WParam));
            }
            return true;
        case win::WM_ERASEBKGND:
        case fw::CN_DRAWITEM:
            if (CoreState().InAnimationProcess) return true;
            skinData_->SetUpdating(skinData_->GetUpdating());
            if (!skinData_->UpdatingFlag && Enabled()) fw::TEdit::WndProc(m);
            return true;
        case win::WM_NCPAINT:
            if (!CoreState().InAnimationProcess) PaintBorder();
            return true;
        case win::WM_PRINT: {
            const auto dc = reinterpret_cast<win::HDC>(m.WParam);
            skinData_->SetUpdating(false);
            PrepareCache();
            UpdateCorners(skinData_.get(), 0);
            fw::TBitmap* cache = skinData_->CacheBitmap.get();
            const int bw = BorderWidth();
            BitBltBorder(dc, 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0, bw);
            OurPaintHandler(dc);
            // The native client is printed inside the frame (the print places it at its own offset);
            // the frame stays the skin's.
            m.LParam &= ~static_cast<win::LPARAM>(win::PRF_NONCLIENT);
            break;
        }
        case fw::CM_COLORCHANGED:
            if (skinData_->CustomColor()) skinData_->BackgroundStale = true;
            break;
        default:
            break;
    }
    {
        // The mouse entering or leaving repaints the frame in its new look.
        std::optional<TsHoverTransition> hover;
        if (m.Msg == fw::CM_MOUSEENTER || m.Msg == fw::CM_MOUSELEAVE) {
            const bool hot = m.Msg == fw::CM_MOUSEENTER;
            hover.emplace(&pictures_, skinData_.get(), HoverState(hot), hot ? 1 : 0);
        }
        if (CommonWndProc(m, skinData_.get())) return true;
    }
    // The edit's handlers (OnExit, OnChange) may free it: then it is done with.
    if (!fw::Survives(this, [&] { fw::TEdit::WndProc(m); })) return true;
    AfterInherited(m);
    return false;
}

void TsEdit::AfterInherited(const fw::TMessage& m) {
    const bool handle = HandleAllocated();
    // Answered after the edit's own procedure has seen the command.
    if (SkinCommandOfMessage(m) == SKC_PARENTUPDATED && skinData_->AnswerParentUpdated()) return;
    switch (m.Msg) {
        case win::WM_SIZE:
            if (handle) win::SendMessage(Handle(), win::WM_NCPAINT, 0, 0);
            break;
        case win::WM_KILLFOCUS:
        case fw::CM_EXIT:
            skinData_->HasFocus = false;
            skinData_->Hovered = false;
            skinData_->BackgroundStale = true;
            if (Visible()) Repaint();
            break;
        case win::WM_SETTEXT:
        case win::WM_SETFONT:
        case fw::CM_VISIBLECHANGED:
        case fw::CM_ENABLEDCHANGED:
        case fw::CM_TEXTCHANGED:
            if (Loading(this) || CoreState().InAnimationProcess) break;
            skinData_->Invalidate();
            if (handle) win::SendMessage(Handle(), win::WM_NCPAINT, 0, 0);
            break;
        default:
            break;
    }
}

void TsEdit::OurPaintHandler(win::HDC DC) {
    if (!HandleAllocated()) return;
    TPaintBracket bracket(Handle());
    TWindowDC dc(Handle(), DC);
    skinData_->SetUpdating(skinData_->GetUpdating());
    if (skinData_->UpdatingFlag) return;
    RefreshClipped(skinData_.get(), this);
    // A freed image is painted again even while an urgent paint holds the old one back.
    if ((skinData_->BackgroundStale && !skinData_->PaintNow) || skinData_->CacheBitmap == nullptr)
        PrepareCache();
    UpdateCorners(skinData_.get(), 0);
    CopyCacheTo(dc.DC(), skinData_.get(), Width(), Height());
    ReleasePaintedCache(skinData_.get());
}

bool TsEdit::TextShowsInFrame() {
    // Disabled, the whole image is shown, text and all.
    if (!Enabled()) return true;
    // Enabled, only the frame is: the text is written clipped inside it, and only a glow around the
    // text reaches out over it.
    TsSkinManager* m = skinData_->GetSkinManager();
    if (m == nullptr || !skinData_->Skinned() || skinData_->CustomFont()) return false;
    const TsSkinLook* look = LookOf(m);
    if (!look->IsValidSkinIndex(skinData_->SectionIndex)) return true;
    const TsGeneralData* section = look->SectionAt(skinData_->SectionIndex);
    return section->Props[0].GlowSize > 0 || section->Props[1].GlowSize > 0;
}

int TsEdit::HoverState(bool Hot) {
    // The text is read only where it shows in the look a hover puts back.
    const std::size_t text = TextShowsInFrame() ? std::hash<std::string>{}(Text()) : 0;
    return (Hot ? 1 : 0) | (skinData_->HasFocus ? 2 : 0) | (Focused() ? 4 : 0) | (Enabled() ? 8 : 0) |
           ((static_cast<int>(PasswordChar()) & 0xFF) << 4) | (static_cast<int>(text & 0x7FFFF) << 12);
}

void TsEdit::PrepareCache() {
    if (pictures_.Restore(skinData_.get())) return;
    InitCacheBmp(skinData_.get());
    const int state = ControlIsActive(skinData_.get()) ? 1 : 0;
    const TCacheInfo back = GetParentCache(skinData_.get());
    PaintItem(skinData_.get(), back, true, state, win::RECT{0, 0, Width(), Height()},
              win::POINT{Left(), Top()}, skinData_->CacheBitmap.get(), false);
    if (!frameOnly_) PaintText();
    if (!Enabled())
        BmpDisabledKind(skinData_->CacheBitmap.get(), disabledKind_, Parent(), back,
                        win::POINT{Left(), Top()});
    skinData_->BackgroundStale = false;
}

void TsEdit::PaintText() {
    fw::TCanvas* canvas = skinData_->CacheBitmap->Canvas();
    canvas->Font()->Assign(Font());
    const int bw = BorderWidth();
    const win::RECT r{bw + 1, bw + 1, Width() - bw, Height() - bw};
    std::string text = Text();
    if (PasswordChar() != 0) text.assign(win::utf8::Count(text), PasswordChar());
    mvWriteTextEx(canvas, &text, true, r, win::DT_SINGLELINE | win::DT_NOPREFIX, skinData_.get(),
                  ControlIsActive(skinData_.get()));
}

void TsEdit::PaintBorder() {
    if (CoreState().InAnimationProcess || !HandleAllocated()) return;
    skinData_->SetUpdating(skinData_->GetUpdating());
    if (skinData_->UpdatingFlag) return;
    const int bw = BorderWidth();
    // A hover puts the kept frame on the window at once, while no cache holds another image: the
    // picture is kept as the frame was shown, its corners included. Copies leave the context as it
    // was: nothing to save around them.
    if (skinData_->BackgroundStale && skinData_->CacheBitmap == nullptr) {
        if (fw::TBitmap* kept = pictures_.Kept()) {
            if (bw == 0) return;
            const win::HWND h = Handle();
            if (win::HDC dc = win::GetWindowDC(h)) {
                BitBltBorder(dc, 0, 0, Width(), Height(), kept->HandleToRead(), 0, 0, bw);
                win::ReleaseDC(h, dc);
            }
            return;
        }
    }
    TWindowDC dc(Handle(), nullptr);
    const bool prepare = skinData_->BackgroundStale;
    // Enabled, only the frame of the image shows (the native edit paints inside it) and the text
    // lies wholly inside: the image is made without it. A hover keeps whole pictures.
    const bool frameOnly = prepare && !pictures_.InTransition() && !TextShowsInFrame();
    if (prepare) {
        frameOnly_ = frameOnly;
        PrepareCache();
        frameOnly_ = false;
    }
    UpdateCorners(skinData_.get(), 0);
    if (prepare) pictures_.Keep(skinData_.get(), nullptr, false, true);
    if (bw != 0)
        BitBltBorder(dc.DC(), 0, 0, Width(), Height(), skinData_->CacheBitmap->Canvas()->Handle(), 0, 0, bw);
    // An image kept without its text is painted again before anything else shows it.
    if (!ReleasePaintedCache(skinData_.get()) && frameOnly) skinData_->BackgroundStale = true;
}

void TsEdit::Publish(fw::TPublisher<TsEdit>& p) {
    p.Set("DisabledKind", {"dkBlended", "dkGrayed"}, &TsEdit::DisabledKind, &TsEdit::SetDisabledKind)
        .SetDefault(dkBlended);
    p.Object<TsCtrlSkinData>("SkinData", &TsEdit::SkinData);
    p.Object<TsBoundLabel>("BoundLabel", &TsEdit::BoundLabel);
}

void RegisterSkinnedEdits() {
    fw::RegisterClasses<TsEdit, TsMaskEdit, TsComboBox, TsComboBoxEx>();
}

}  // namespace skin
