/*
 * Draws a masked edit from an image of itself that it composes in the skin data's CacheBitmap.
 * WndProc offers each message to SkinCommand first, then to SkinnedMessage while the control is
 * skinned and ready, and otherwise to the inherited edit. PrepareCache builds background, border
 * and text in that image, and the paint code copies from it, rebuilding it only when
 * BackgroundStale is set. Painting is held back while the skin data reports an update in progress.
 * Messages that were not finished on the way end at the bound label, which follows the edit's
 * state.
 */
#include "skin/controls/mask_edit.h"

#include <string>

#include "framework/rtl/free_watch.h"
#include "framework/vcl/forms.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/utf8.h"
#include "skin/controls/skinned_control.h"
#include "skin/controls/skinned_edit.h"
#include "skin/core/core_state.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/text_paint.h"

namespace skin {

TsMaskEdit::TsMaskEdit(fw::TComponent* AOwner)
    : fw::TMaskEdit(AOwner), skinData_(std::make_unique<TsCtrlSkinData>(this, true)) {
    // Without this style the framework does not copy the component's name into the text, so a new
    // edit starts empty.
    controlStyle_ &= ~fw::csSetCaption;
    skinData_->CtrlCode = 3;
    // Erased, as the edit paints its background on WM_ERASEBKGND; the frame is non-client.
    skinData_->ParentUpdated = {.Wait = TParentUpdatedAnswer::pwParent,
                                .Redraw = win::RDW_INVALIDATE | win::RDW_ERASE,
                                .Frame = true};
    if (skinData_->SkinSection().empty()) skinData_->SetSkinSection("EDIT");
    // Made after the skin data, since it is given a pointer to it.
    boundLabel_ = std::make_unique<TsBoundLabel>(this, skinData_.get());
    skinData_->Loaded();
}

TsMaskEdit::~TsMaskEdit() {
    // Dropped by hand while the edit and the skin data it was given still exist, whatever the
    // order of the members.
    boundLabel_.reset();
}

void TsMaskEdit::Loaded() {
    fw::TMaskEdit::Loaded();
    skinData_->Loaded();
}

// Text that arrives while the form description is loading raises no change event.
void TsMaskEdit::Change() {
    if (HasState(fw::csLoading)) return;
    fw::TMaskEdit::Change();
}

bool TsMaskEdit::IsActive() const {
    return ControlIsActive(skinData_.get());
}

// The inset in pixels that PaintText keeps around the text: 0 without a border, 3 with Ctl3D, else
// 2.
int TsMaskEdit::BorderWidth() const {
    if (BorderStyle() == fw::bsNone) return 0;
    return Ctl3D() ? 3 : 2;
}

void TsMaskEdit::SetDisabledKind(TsDisabledKind Value) {
    if (Value == disabledKind_) return;
    disabledKind_ = Value;
    skinData_->Invalidate();
}

// True means the message is finished and WndProc stops. A removal or refresh that is not for this
// control's skin returns false and goes on through the ordinary path.
bool TsMaskEdit::SkinCommand(fw::TMessage& m) {
    if (m.Msg != SM_MORVANTCMD) return false;
    const bool own = IsOwnSkinChange(m, skinData_.get());
    switch (SkinCommandOf(m.WParam)) {
        case SKC_REMOVESKIN:
            if (!own) return false;
            CommonWndProc(m, skinData_.get());
            Invalidate();
            return true;
        case SKC_REFRESH:
            if (!own) return false;
            CommonWndProc(m, skinData_.get());
            // Repaint covers the client area only, so the non-client frame needs its own message.
            if (HandleAllocated()) win::SendMessage(Handle(), win::WM_NCPAINT, 0, 0);
            Repaint();
            return true;
        case SKC_PARENTUPDATED:
            // The described answer, asked before the readiness checks: skinned or not, the wait ends.
            return skinData_->AnswerParentUpdated();
        default:
            return AnswerPlainSkinCommand(m, skinData_.get());
    }
}

void TsMaskEdit::WndProc(fw::TMessage& m) {
    if (SkinCommand(m)) return;
    if (skinData_ != nullptr && skinData_->Skinned() && ControlIsReady(this)) {
        // True also covers the case where a handler freed the edit, so no member may be touched
        // after it.
        if (SkinnedMessage(m)) return;
    } else if (!fw::Survives(this, [&] { InheritedWndProc(m); })) {
        return;  // the edit's handlers (OnExit, OnChange) freed it
    }
    BoundLabelFollows(m, this, boundLabel_.get(), disabledKind_);
}

bool TsMaskEdit::SkinnedMessage(fw::TMessage& m) {
    switch (m.Msg) {
        case win::WM_SETTEXT:
            if (HasState(fw::csDesigning)) skinData_->BackgroundStale = true;
            break;
        case win::WM_PAINT:
            // An active edit lets the inherited control draw its own text and adds only the
            // skinned border; an inactive one is copied whole from the cache.
            if (ControlIsActive(skinData_.get())) {
                InheritedWndProc(m);
                PaintBorder(nullptr);
            } else {
                OurPaintHandler(reinterpret_cast<win::HDC>(m.WParam));
            }
            return true;
        case win::WM_ERASEBKGND:
        case fw::CN_DRAWITEM:
            if (CoreState().InAnimationProcess) return true;
            // Refreshes the flag before it is read; during an update the erase is swallowed but
            // still reported as handled.
            skinData_->SetUpdating(skinData_->GetUpdating());
            if (!skinData_->UpdatingFlag) InheritedWndProc(m);
            return true;
        case win::WM_NCPAINT:
            if (CoreState().InAnimationProcess || skinData_->GetUpdating()) return true;
            PaintBorder(nullptr);
            return true;
        case win::WM_PRINT: {
            const auto dc = reinterpret_cast<win::HDC>(m.WParam);
            // Ends a pending update first, because OurPaintHandler draws nothing while one is in
            // force.
            skinData_->SetUpdating(false);
            if (skinData_->BackgroundStale) PrepareCache();
            UpdateCorners(skinData_.get(), 0);
            OurPaintHandler(dc);
            fw::TBitmap* cache = skinData_->CacheBitmap.get();
            BitBltBorder(dc, 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0,
                         BorderWidth());
            return true;
        }
        case fw::CM_COLORCHANGED:
        case fw::CM_CHANGED:
            skinData_->BackgroundStale = true;
            break;
        default:
            break;
    }
    CommonWndProc(m, skinData_.get());
    // The edit's handlers (OnExit, OnChange) may free it: then it is done with.
    if (!fw::Survives(this, [&] { InheritedWndProc(m); })) return true;
    // These reactions follow the inherited handler, so the new text, font or state is already in
    // place when the cache is rebuilt.
    switch (m.Msg) {
        case win::WM_SETFOCUS:
            Invalidate();
            break;
        // A text set while the edit is shown from its cache is written into a new cache image;
        // the old image would keep the old text on the screen.
        case win::WM_SETTEXT:
        case fw::CM_TEXTCHANGED:
            if (CoreState().InAnimationProcess) break;
            skinData_->Invalidate();
            break;
        case win::WM_SETFONT:
        case fw::CM_VISIBLECHANGED:
        case fw::CM_ENABLEDCHANGED:
            skinData_->Invalidate();
            break;
        default:
            break;
    }
    return false;
}

void TsMaskEdit::OurPaintHandler(win::HDC DC) {
    if (!HandleAllocated()) return;
    win::PAINTSTRUCT ps{};
    const bool bracket = !CoreState().InAnimationProcess;
    // BeginPaint validates the update region even if nothing is drawn below; without it Windows
    // would keep sending WM_PAINT. The inner block lets go of the TWindowDC before EndPaint.
    if (bracket) win::BeginPaint(Handle(), &ps);
    {
        TWindowDC dc(Handle(), DC);
        skinData_->SetUpdating(skinData_->GetUpdating());
        if (!skinData_->UpdatingFlag) {
            RefreshClipped(skinData_.get(), this);
            if (skinData_->BackgroundStale) PrepareCache();
            UpdateCorners(skinData_.get(), 0);
            CopyCacheTo(dc.DC(), skinData_.get(), Width(), Height());
        }
    }
    if (bracket) win::EndPaint(Handle(), &ps);
}

void TsMaskEdit::PaintBorder(win::HDC DC) {
    fw::TWinControl* parent = Parent();
    if (parent == nullptr || !Visible() || !parent->Visible() || (ControlState() & fw::csCreating) != 0 ||
        BorderStyle() == fw::bsNone || skinData_->GetUpdating() || !HandleAllocated())
        return;
    TWindowDC dc(Handle(), DC);
    if (skinData_->BackgroundStale) PrepareCache();
    UpdateCorners(skinData_.get(), 0);
    // The cache has the control's full size, so the two-pixel ring is copied from the same
    // coordinates it lands on.
    BitBltBorder(dc.DC(), 0, 0, Width(), Height(), skinData_->CacheBitmap->Canvas()->Handle(), 0, 0, 2);
}

void TsMaskEdit::PrepareCache() {
    InitCacheBmp(skinData_.get());
    if (skinData_->Skinned()) {
        const TCacheInfo back = GetParentCache(skinData_.get());
        const win::RECT r{0, 0, Width(), Height()};
        // The position within the parent, which lines the control up with the parent's image
        // behind it.
        const win::POINT at{Left(), Top()};
        const int state = IsActive() ? 1 : 0;
        if (BorderStyle() == fw::bsSingle)
            PaintItem(skinData_.get(), back, true, state, r, at, skinData_->CacheBitmap.get(), false);
        else
            PaintItemBG(skinData_.get(), back, state, r, at, skinData_->CacheBitmap.get());
        PaintText();
        // Comes after the text so that the disabled effect covers text and background alike.
        if (!Enabled()) BmpDisabledKind(skinData_->CacheBitmap.get(), disabledKind_, Parent(), back, at);
        skinData_->BackgroundStale = false;
    } else {
        FillDC(skinData_->CacheBitmap->Canvas()->Handle(), win::RECT{0, 0, Width(), Height()}, Color());
        PaintText();
    }
}

void TsMaskEdit::PaintText() {
    std::string text = EditText();
    if (text.empty()) return;
    fw::TCanvas* canvas = skinData_->CacheBitmap->Canvas();
    canvas->Font()->Assign(Font());
    const int b = BorderWidth();
    // The height comes from the text, not the control: a 100-pixel-wide edit with border 3 and
    // text 13 high gets {3, 3, 97, 18}.
    const win::RECT r{b, b, Width() - b, mvTextHeight(canvas, text) + b + 2};
    win::UINT flags = win::DT_NOPREFIX | win::DT_EXTERNALLEADING;
    if (PasswordChar() != 0) {
        // Counts characters, not bytes: "né" is three bytes in UTF-8 but shows two password
        // characters. Only the local copy is overwritten.
        const int n = static_cast<int>(win::utf8::Count(text));
        mvFillString(text, n, PasswordChar());
        flags = GetStringFlags(this, 0) | win::DT_NOPREFIX;
    }
    mvWriteTextEx(canvas, &text, true, r, flags, skinData_.get(), IsActive());
}

void TsMaskEdit::Publish(fw::TPublisher<TsMaskEdit>& p) {
    p.Object<TsBoundLabel>("BoundLabel", &TsMaskEdit::BoundLabel);
    // The default must agree with the initial value of disabledKind_, since a property at its
    // default is normally left out of a form description.
    p.Set("DisabledKind", {"dkBlended", "dkGrayed"}, &TsMaskEdit::DisabledKind, &TsMaskEdit::SetDisabledKind)
        .SetDefault(dkBlended);
    p.Object<TsCtrlSkinData>("SkinData", &TsMaskEdit::SkinData);
}

}  // namespace skin
