/*
 * Draws a splitter bar from the skin and leaves the drawing to the framework when no skin applies.
 * MouseDown and MouseUp keep sizing_, WndProc keeps hover and focus in skinData_, and CurrentState
 * turns these into the state number that Paint hands to PaintItem. Paint builds the bar in a cache
 * bitmap, lays the glyph over it, copies the result to the canvas and drops the bitmap. A press
 * also turns the application's hints off, so release and destruction both go through
 * GiveHintsBack.
 */
#include "skin/compound/splitter.h"

#include <utility>

#include "framework/rtl/free_watch.h"
#include "framework/vcl/forms.h"
#include "platform/gdi/gdi.h"
#include "skin/controls/skinned_control.h"
#include "skin/core/messages.h"
#include "skin/core/vcl_utils.h"
#include "skin/graphics/bg_info.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/item_paint.h"

namespace skin {

namespace {

constexpr int kSplitterCtrlCode = 75;

}  // namespace

void RegisterSplitter() {
    fw::RegisterClasses<TsSplitter>();
}

TsSplitter::TsSplitter(fw::TComponent* AOwner)
    : fw::TSplitter(AOwner),
      skinData_(std::make_unique<TsCommonData>(this, false)),
      glyph_(std::make_unique<fw::TBitmap>()) {
    skinData_->CtrlCode = kSplitterCtrlCode;
    skinData_->ParentUpdated = {.Wait = TParentUpdatedAnswer::pwParent, .Common = true};
    // Replaces the inherited style set instead of adding to it, so a flag missing here is off.
    // csOpaque fits because Paint covers the whole bar.
    controlStyle_ =
        fw::csAcceptsControls | fw::csCaptureMouse | fw::csClickEvents | fw::csOpaque | fw::csDoubleClicks;
    SetWidth(6);
    skinData_->Loaded();
}

TsSplitter::~TsSplitter() {
    // Both calls run in the destructor's body, while skinData_ and glyph_ still exist.
    Destroying();
    GiveHintsBack();
}

void TsSplitter::Loaded() {
    fw::TSplitter::Loaded();
    skinData_->Loaded();
}

void TsSplitter::SetGlyph(fw::TBitmap* Value) {
    glyph_->Assign(Value);
    Repaint();
}

void TsSplitter::MouseDown(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) {
    // Keeps the setting on the first press alone. If hints were on, a second button pressed during
    // the drag would otherwise store the false set here, and the release would leave hints off.
    if (!keptShowHint_ && fw::Application != nullptr) {
        keptShowHint_ = fw::Application->ShowHint();
        fw::Application->SetShowHint(false);
    }
    if (AutoSnap() && Parent() != nullptr) {
        // Neighbours snapped to nothing come back where the splitter is.
        for (int i = 0; i < Parent()->ControlCount(); ++i) {
            fw::TControl* c = Parent()->Controls(i);
            if (c == this) continue;
            if (Align() == fw::alTop && c->Height() == 0) c->SetTop(Top());
            if (Align() == fw::alLeft && c->Width() == 0) c->SetLeft(Left());
        }
    }
    fw::TSplitter::MouseDown(Button, Shift, X, Y);
    sizing_ = true;
    // Sizing has a look of its own just with rsUpdate (see CurrentState), so other resize styles
    // need no repaint.
    if (ResizeStyle() == fw::rsUpdate) Repaint();
}

void TsSplitter::MouseUp(fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y) {
    // OnMouseUp and OnMoved may free the splitter (its destructor gives the hints back then).
    if (!fw::Survives(this, [&] { fw::TSplitter::MouseUp(Button, Shift, X, Y); })) return;
    // Reached only when the splitter outlived its handlers; touching a member after they freed it
    // would use dead memory.
    sizing_ = false;
    if (ResizeStyle() == fw::rsUpdate) Repaint();
    GiveHintsBack();
}

void TsSplitter::GiveHintsBack() {
    // Emptying the field while reading it makes a second call do nothing, so a release followed by
    // destruction restores the setting once.
    const std::optional<bool> kept = std::exchange(keptShowHint_, std::nullopt);
    if (kept && fw::Application != nullptr) fw::Application->SetShowHint(*kept);
}

int TsSplitter::CurrentState() const {
    // Sizing wins over hover and focus, which usually hold during a drag as well.
    if (sizing_ && ResizeStyle() == fw::rsUpdate) return 2;
    return ControlIsActive(skinData_.get()) ? 1 : 0;
}

void TsSplitter::DrawGlyph(fw::TBitmap* Target, int X, int Y) {
    if (glyph_->Empty()) return;
    // A 32-bit glyph is blended through CopyByMask; other formats rely on the bitmap's transparent
    // colour.
    if (glyph_->PixelFormat() == fw::pf32bit) {
        const win::RECT dst{X, Y, X + glyph_->Width(), Y + glyph_->Height()};
        CopyByMask(dst, win::RECT{0, 0, glyph_->Width(), glyph_->Height()}, Target, glyph_.get(),
                   TCacheInfo{}, false);
        return;
    }
    glyph_->SetTransparent(true);
    Target->Canvas()->Draw(X, Y, glyph_.get());
}

void TsSplitter::Paint() {
    const int w = Width(), h = Height();
    if (w <= 0 || h <= 0) return;
    // Centres the glyph: a bar 6 wide with a glyph 4 wide gives gx = 1. A glyph 10 wide gives -2,
    // so it sticks out equally on both sides.
    const int gx = (w - glyph_->Width()) / 2, gy = (h - glyph_->Height()) / 2;
    if (!skinData_->Skinned()) {
        fw::TSplitter::Paint();
        if (glyph_->Empty()) return;
        fw::TBitmap under;
        under.SetPixelFormat(fw::pf32bit);
        under.SetSize(w, h);
        // DrawGlyph needs a bitmap as its target, so the framework's finished picture is copied
        // out, given the glyph and copied back.
        win::BitBlt(under.Canvas()->Handle(), 0, 0, w, h, Canvas()->Handle(), 0, 0, win::SRCCOPY);
        DrawGlyph(&under, gx, gy);
        win::BitBlt(Canvas()->Handle(), 0, 0, w, h, under.Canvas()->Handle(), 0, 0, win::SRCCOPY);
        return;
    }
    InitCacheBmp(skinData_.get());
    TmvBGInfo bg;
    GetBGInfo(&bg, Parent(), false);
    // The bar's position in its parent goes along with the parent's background, so that the right
    // part of it can show through.
    PaintItem(skinData_.get(), BGInfoToCI(bg), true, CurrentState(), win::RECT{0, 0, w, h},
              win::POINT{Left(), Top()}, skinData_->CacheBitmap.get(), false);
    DrawGlyph(skinData_->CacheBitmap.get(), gx, gy);
    win::BitBlt(Canvas()->Handle(), 0, 0, w, h, skinData_->CacheBitmap->Canvas()->Handle(), 0, 0,
                win::SRCCOPY);
    skinData_->CacheBitmap.reset();
    if (HasState(fw::csDesigning)) {
        // The design-time frame goes straight onto the canvas after the copy, which would
        // otherwise cover it.
        fw::TCanvas* c = Canvas();
        c->Pen()->SetStyle(fw::psDot);
        c->Pen()->SetMode(fw::pmXor);
        c->Pen()->SetColor(0xFFD8CE);
        c->Brush()->SetStyle(fw::bsClear);
        c->Rectangle(ClientRect());
    }
}

void TsSplitter::ChangeLook() {
    skinData_->BackgroundStale = true;
    Repaint();
}

void TsSplitter::WndProc(fw::TMessage& Message) {
    const win::UINT msg = Message.Msg;
    if (msg == SM_MORVANTCMD) {
        const int cmd = SkinCommandOfMessage(Message);
        const bool own = IsOwnSkinChange(Message, skinData_.get());
        // A new skin is taken in without a repaint here, while the remove and refresh commands
        // below end in one.
        if (own && cmd == SKC_NEWSKIN) {
            CommonMessage(Message, skinData_.get());
            return;
        }
        if (own && (cmd == SKC_REMOVESKIN || cmd == SKC_REFRESH)) {
            CommonMessage(Message, skinData_.get());
            Repaint();
            return;
        }
        // Answered whichever manager the message names, unlike the commands above.
        if (cmd == SKC_ISSKINNED) {
            Message.Result = 1;
            return;
        }
    }
    if (!ControlIsReady(this) || !skinData_->Skinned()) {
        // Without a skin the two events are still fired: entering before the framework handles the
        // message, leaving after it.
        if (msg == fw::CM_MOUSEENTER) OnMouseEnter(this);
        fw::TSplitter::WndProc(Message);
        if (msg == fw::CM_MOUSELEAVE) OnMouseLeave(this);
        return;
    }
    switch (msg) {
        case win::WM_MOVE:
        case win::WM_SIZE:
        case win::WM_MOUSEWHEEL:
        case fw::CM_VISIBLECHANGED:
        case fw::CM_ENABLEDCHANGED:
            skinData_->BackgroundStale = true;
            break;
        // Paint fills the whole bar, so erasing first would only cause flicker. The result 1
        // reports the background as done.
        case win::WM_ERASEBKGND:
        case win::WM_NCPAINT:
            Message.Result = 1;
            return;
        case fw::CM_MOUSEENTER:
            OnMouseEnter(this);
            break;
        default:
            break;
    }
    if (CommonMessage(Message, skinData_.get())) return;
    fw::TSplitter::WndProc(Message);
    switch (msg) {
        case win::WM_SETFOCUS:
        case win::WM_KILLFOCUS:
        case fw::CM_ENTER:
        case fw::CM_EXIT:
            // Focus and hover exclude each other: a focus change clears Hovered, and the mouse
            // cases below leave it alone while HasFocus is set.
            skinData_->HasFocus = msg == fw::CM_ENTER || msg == win::WM_SETFOCUS;
            skinData_->Hovered = false;
            ChangeLook();
            break;
        case fw::CM_MOUSEENTER:
        case fw::CM_MOUSELEAVE:
            if (!skinData_->HasFocus && !HasState(fw::csDesigning)) {
                skinData_->Hovered = msg == fw::CM_MOUSEENTER;
                ChangeLook();
            }
            if (msg == fw::CM_MOUSELEAVE) OnMouseLeave(this);
            break;
        default:
            break;
    }
}

void TsSplitter::Publish(fw::TPublisher<TsSplitter>& p) {
    p.template Object<fw::TBitmap>("Glyph", &TsSplitter::Glyph, &TsSplitter::SetGlyph);
    p.template Object<TsCommonData>("SkinData", &TsSplitter::SkinData);
}

}  // namespace skin
