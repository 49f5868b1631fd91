/*
 * Gives a native button its skinned look and behaviour. WndProc sorts the messages: skin commands
 * first, then SkinnedMessage, the common skin handling, the inherited procedure and, for a few
 * messages, AfterInherited. Handlers mostly set RegionChanged and BackgroundStale and ask for a
 * repaint; PaintHandler then has the painter prepare the cache bitmap if needed, gives the window
 * its region and copies the cache to the screen. Pictures keeps finished looks so that a hover can
 * put them back without painting. Calls that run the owner's event handlers may free the button,
 * so a watch guards the code after them.
 */
#include "skin/controls/button_core.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "framework/vcl/actnlist.h"
#include "framework/vcl/forms.h"
#include "platform/controls/button.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/clock.h"
#include "skin/controls/controls_state.h"
#include "skin/core/colour_maths.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/skin_arrays.h"
#include "skin/core/skinned_forms.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/glow.h"
#include "skin/graphics/bg_info.h"
#include "skin/graphics/borders.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/item_paint.h"

namespace skin {

namespace {

// Null when the manager has no skin arrays or the section index is not valid in them; callers test
// for it before reading the section.
const TsGeneralData* SectionOf(const TsCommonData* data) {
    TsSkinArrays* m = SkinOf(data->GetSkinManager());
    if (m == nullptr || !m->IsValidSkinIndex(data->SectionIndex)) return nullptr;
    return m->SectionAt(data->SectionIndex);
}

// The visible children of Parent that overlap another visible child of it, sorted by address. Found
// by one sweep over the children in the order of their left edges, and kept until the parent's
// children move, are sized, come, go, show or hide: the buttons of a form ask one after another,
// and each asking with a walk over all its siblings made a form's repaint quadratic.
const std::vector<const fw::TControl*>& OverlappingChildren(const fw::TWinControl* Parent) {
    TsOverlapCache& kept = ControlsState().Overlaps;
    // One parent's result is kept at a time. The returned reference points into that shared cache,
    // so it holds only until a call for another parent or another layout stamp replaces the list.
    if (kept.Parent == Parent && kept.Stamp == Parent->ChildLayoutStamp()) return kept.Controls;
    struct Placed {
        win::RECT R;
        const fw::TControl* C;
    };
    std::vector<Placed> placed;
    placed.reserve(static_cast<std::size_t>(Parent->ControlCount()));
    for (int i = 0; i < Parent->ControlCount(); ++i) {
        const fw::TControl* c = Parent->Controls(i);
        if (c->Visible()) placed.push_back(Placed{c->BoundsRect(), c});
    }
    // Ordering by left edge lets the inner loop stop early. With children spanning 0-50, 40-90 and
    // 90-120, the first is tested against the second (40 < 50) and stops at the third (90 >= 50).
    std::sort(placed.begin(), placed.end(),
              [](const Placed& a, const Placed& b) { return a.R.left < b.R.left; });
    std::vector<const fw::TControl*> found;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        // Those further on start at or right of this one's left edge: only those starting left of
        // its right edge can overlap it.
        for (std::size_t j = i + 1; j < placed.size() && placed[j].R.left < placed[i].R.right; ++j) {
            win::RECT both{};
            // The loop condition compares horizontal edges only; the intersection decides whether
            // the two also meet vertically.
            if (win::IntersectRect(&both, &placed[i].R, &placed[j].R)) {
                found.push_back(placed[i].C);
                found.push_back(placed[j].C);
            }
        }
    }
    // A child that overlaps several siblings was added once for each. Sorting by address brings
    // the copies together for unique, and ShowsParentAlone relies on the order for its binary
    // search.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    kept.Parent = Parent;
    kept.Stamp = Parent->ChildLayoutStamp();
    kept.Controls = std::move(found);
    return kept.Controls;
}

}  // namespace

bool NativeFirst(win::UINT Msg) {
    return Msg == win::WM_LBUTTONDOWN || Msg == win::WM_LBUTTONDBLCLK || Msg == win::WM_LBUTTONUP;
}

// Host, skin data and painter are used through plain pointers and not freed here. The destructor
// still hands the skin data to StopFading, so it has to outlive this object.
TsButtonCore::TsButtonCore(fw::TButton* Host, TsCommonData* SkinData, TsButtonPainter* Painter,
                           TsButtonVariant Variant, TInherited Inherited)
    : Host(Host), SkinData(SkinData), Painter(Painter), Variant(Variant), Inherited(Inherited) {
    SkinData->ParentUpdated = {TParentUpdatedAnswer::pwParent};
}

TsButtonCore::~TsButtonCore() {
    StopFade();
}

bool TsButtonCore::Designing() const {
    return Host->HasState(fw::csDesigning);
}

bool TsButtonCore::Destroying() const {
    return Host->HasState(fw::csDestroying);
}

// One flag is shared by the buttons of a kind, not held per button. It is returned by reference so
// that FocusIn can set it for the length of a scope.
bool& TsButtonCore::FocusGuard() {
    return Variant.FocusGuardOfBitBtn ? ControlsState().BitBtnFocusGuard : ControlsState().ButtonFocusGuard;
}

void TsButtonCore::StopFade() {
    StopFading(FadeTimer, SkinData);
}

void TsButtonCore::Repaint() {
    Host->Repaint();
}

void TsButtonCore::HideGlow() {
    // An index of -1 means no glow, so calling this again does nothing.
    if (SkinData->GlowHandle != -1) {
        skin::HideGlow(SkinData->GlowHandle);
        SkinData->GlowHandle = -1;
    }
}

// A button without an action counts as not disabled by one.
bool TsButtonCore::ActionDisabled() const {
    auto* action = dynamic_cast<fw::TCustomAction*>(Host->Action());
    return action != nullptr && !action->Enabled();
}

// ---- Window procedure --------------------------------------------------------------------------------

namespace {

// The messages TsButtonCore::AfterInherited acts on (the others pass without a watch on the
// button). Kept beside it in meaning: a message added there is added here.
bool ActsAfterInherited(win::UINT Msg) {
    switch (Msg) {
        case win::WM_SETFONT:
        case fw::CM_CANCELMODE:
        case fw::CM_SHOWINGCHANGED:
        case fw::CM_VISIBLECHANGED:
        case fw::CM_ENABLEDCHANGED:
        case fw::CM_ACTIONUPDATE:
            return true;
        default:
            return false;
    }
}

}  // namespace

void TsButtonCore::WndProc(fw::TMessage& m) {
    // Nothing of the button is touched after these: a handler of its mouse events may free it.
    if (SkinTakesNoPart(m)) {
        Inherited(Host, m);
        return;
    }
    // Dropped altogether while the button is being destroyed: not even the inherited procedure
    // sees it.
    if (m.Msg == win::WM_KILLFOCUS && Destroying()) return;
    // Skin commands first.
    if (m.Msg == SM_MORVANTCMD) {
        // Where a case tests this and finds false, it breaks out of the switch and the message
        // takes the general path below.
        const bool own = IsOwnSkinChange(m, SkinData);
        switch (SkinCommandOf(m.WParam)) {
            case SKC_NEWSKIN:
                if (!own) break;
                // The glow of the old skin is gone from the screen: its index is let go with it.
                HideGlow();
                RegionChanged = true;
                // The fade is left running only for a button on a frame at design time whose
                // variant does not ask for the stop.
                if (Variant.NewSkinStopsFadeOnFrames || !(Designing() && GetOwnerFrame(Host) != nullptr))
                    StopFade();
                CommonWndProc(m, SkinData);
                return;
            case SKC_REMOVESKIN:
                if (!own || Destroying()) break;
                StopFade();
                HideGlow();
                CommonWndProc(m, SkinData);
                // Dropping the pending region is not enough: the window still has the skin's
                // shape. A null region gives it back its whole rectangle before it is repainted
                // unskinned.
                Region.Drop();
                if (Host->HandleAllocated()) win::SetWindowRgn(Host->Handle(), nullptr, win::FALSE);
                Repaint();
                return;
            case SKC_REFRESH:
                if (!own) break;
                StopFade();
                CommonWndProc(m, SkinData);
                RegionChanged = true;
                // While a print target is set, the drawing goes to that context, so no repaint of
                // the window is asked for.
                if (SkinData->PrintTarget == nullptr) Repaint();
                return;
            case SKC_ISSKINNED:
                m.Result = 1;
                return;
            case SKC_GETAPPLICATION:
                m.Result = reinterpret_cast<win::LRESULT>(fw::Application);
                return;
            case SKC_STOPFADING:
                StopFade();
                return;
            case SKC_PREPARECACHE:
                // Unlike the commands that return, this one goes on through the general handling
                // after the cache is prepared.
                Painter->PrepareCache();
                break;
            case SKC_RESETREGION:
                if (Region.Exists()) Region.Drop();
                break;
            default:
                break;
        }
    }
    // Not ready or not skinned: only the hover flag and the events.
    if (!ControlIsReady(Host) || !SkinData->Skinned(true)) {
        // The hover flag is kept up to date without a skin too, so it is right if a skin arrives
        // while the mouse is over the button.
        if (m.Msg == fw::CM_MOUSEENTER || m.Msg == fw::CM_MOUSELEAVE) {
            SkinData->Hovered = m.Msg == fw::CM_MOUSEENTER;
            if (Variant.RepaintOnHoverUnskinned) Repaint();
        }
        Inherited(Host, m);
        return;
    }
    bool done = false;
    // Sets done when the message is finished, in some cases because the inherited procedure has
    // already run inside. Otherwise the common skin handling and then the inherited procedure
    // follow, in that order.
    SkinnedMessage(m, done);
    if (done) return;
    CommonWndProc(m, SkinData);
    if (!ActsAfterInherited(m.Msg)) {
        Inherited(Host, m);
        return;
    }
    // The inherited handling raises the button's events, and a handler may free the button.
    const fw::TFreeWatch watch(Host);
    Inherited(Host, m);
    if (!watch.Freed()) AfterInherited(m);
}

void TsButtonCore::SkinnedMessage(fw::TMessage& m, bool& done) {
    const bool visibleOrDesign = Host->Visible() || Designing();
    if (m.Msg == SM_MORVANTCMD) {
        switch (SkinCommandOf(m.WParam)) {
            case SKC_PARENTUPDATED:
                // Here, not in CommonWndProc: once answered, the inherited handler must not hear it.
                done = SkinData->AnswerParentUpdated();
                return;
            case SKC_SETURGENT:
                if (SkinData->PaintNow) Painter->PrepareCache();
                CommonWndProc(m, SkinData);
                done = true;
                return;
            default:
                return;
        }
    }
    switch (m.Msg) {
        // A see-through section shows what lies behind the button, which differs at the new place.
        // The hot transparency counts only while the control is active; an opaque button needs no
        // new painting after a move.
        case win::WM_MOVE: {
            const TsGeneralData* s = SectionOf(SkinData);
            if (s != nullptr &&
                (s->Transparency > 0 || (s->HotTransparency > 0 && ControlIsActive(SkinData)))) {
                SkinData->BackgroundStale = true;
                Repaint();
            }
            return;
        }
        // A new size needs a new region. PaintHandler also takes RegionChanged as a sign that the
        // cached background is stale.
        case win::WM_SIZE:
            RegionChanged = true;
            if (Variant.ClearGlowsOnSize) ClearGlows();
            return;
        case win::WM_WINDOWPOSCHANGING:
            RegionChanged = true;
            return;
        case win::WM_WINDOWPOSCHANGED:
            RegionChanged = true;
            SkinData->BackgroundStale = true;
            return;
        case win::WM_SETFOCUS:
        case fw::CM_ENTER:
            if (Designing() || !Host->Visible()) return;
            // Handled here in full: FocusIn and FocusOut call the inherited procedure themselves,
            // so done keeps WndProc from calling it a second time.
            FocusIn(m);
            done = true;
            return;
        case win::WM_KILLFOCUS:
        case fw::CM_EXIT:
            if (Designing() || !Host->Visible()) return;
            FocusOut(m);
            done = true;
            return;
        // Kept from the inherited procedure. The change of look comes from CM_ENABLEDCHANGED in
        // AfterInherited.
        case win::WM_ENABLE:
            done = true;
            return;
        case win::WM_SETTEXT:
            if (!Variant.OwnSetText || !Host->Showing()) return;
            StopFade();
            {
                // A native button paints itself as it takes a new text; with redrawing suspended,
                // the unskinned look does not flash up.
                TRedrawSuspended off(Host);
                Inherited(Host, m);
            }
            done = true;
            return;
        case win::WM_PAINT:
            if (!Host->Visible() && !Designing()) return;
            if (Host->Parent() != nullptr) PaintHandler(reinterpret_cast<win::HDC>(m.WParam));
            // At design time the message goes on to the inherited procedure after the skinned
            // painting.
            done = !Designing();
            return;
        case win::WM_ERASEBKGND:
        case win::WM_UPDATEUISTATE:
            if (!visibleOrDesign) return;
            // Nothing is erased, because PaintHandler copies a cache of the button's full size;
            // erasing first would only flicker.
            m.Result = Variant.EraseResultZero ? 0 : 1;
            done = true;
            return;
        case win::WM_PRINT:
            RegionChanged = true;
            if (!Variant.PrintKeepsUpdating) SkinData->SetUpdating(false);
            // Draws into the context that came with the message, so PaintHandler neither brackets
            // the painting nor releases that context.
            PaintHandler(reinterpret_cast<win::HDC>(m.WParam));
            done = true;
            return;
        case fw::CM_DIALOGCHAR:
            // The space key is about to press the focused button: the fade and glow end and the
            // look is painted afresh. done stays false, so the key still reaches the inherited
            // handling.
            if (m.WParam == win::VK_SPACE && Host->Enabled() && Host->Focused()) {
                StopFade();
                RegionChanged = true;
                SkinData->BackgroundStale = true;
                HideGlow();
                Repaint();
            }
            return;
        case fw::CM_FOCUSCHANGED:
            if (!Host->Visible()) return;
            // FocusIn sets the guard while it already has redrawing suspended, so a focus change
            // arriving inside it runs without a suspension of its own.
            if (FocusGuard()) {
                Inherited(Host, m);
            } else {
                TRedrawSuspended off(Host);
                Inherited(Host, m);
            }
            // Handled: the inherited procedure has run.
            done = true;
            return;
        case fw::CM_TEXTCHANGED:
            if (Destroying() || (Variant.TextChangedOnlyVisible && !visibleOrDesign)) return;
            // Only the skinned look has to be renewed for the new text, so the message ends here.
            SkinData->Invalidate();
            done = true;
            return;
        case fw::CM_MOUSEENTER:
            // A repeated enter message while already hovered is ignored, so it does not start the
            // change of look again.
            if (Host->Enabled() && !Designing() && !SkinData->Hovered && !CoreState().MouseForbidden) {
                SkinData->Hovered = true;
                // Only the button's state changes in a hover, not what lies behind it. Hovered is
                // set before HoverState is called below, so the key passed on describes the look
                // being entered.
                SkinData->BackgroundStale = false;
                DoChangePaint(FadeTimer, SkinData, false, EventEnabled(aeMouseEnter, AnimatEvents, nullptr),
                              fdUp, &Pictures, HoverState(), [this](win::HDC dc) { PaintHandler(dc); });
            }
            return;
        case fw::CM_MOUSELEAVE:
            if (Host->Enabled() && !Designing()) {
                // Cleared before HoverState is worked out, so that the key stands for the look
                // without the mouse.
                SkinData->Hovered = false;
                SkinData->BackgroundStale = false;
                DoChangePaint(FadeTimer, SkinData, false, EventEnabled(aeMouseLeave, AnimatEvents, nullptr),
                              fdUp, &Pictures, HoverState(), [this](win::HDC dc) { PaintHandler(dc); });
            }
            return;
        case fw::CM_UIACTIVATE:
            SkinData->SetUpdating(false);
            return;
        case fw::CN_DRAWITEM:
            // The request to draw is answered as done without drawing anything; the button's look
            // comes from PaintHandler.
            m.WParam = 0;
            m.LParam = 0;
            m.Result = 1;
            done = true;
            return;
        default:
            return;
    }
}

void TsButtonCore::FocusIn(fw::TMessage& m) {
    // With the guard set, another focus change is already being handled, so this one goes to the
    // inherited procedure without suspension or repaint.
    if (!Host->Enabled() || Destroying() || FocusGuard()) {
        Inherited(Host, m);
        return;
    }
    // The focus events may free the button.
    const fw::TFreeWatch watch(Host);
    {
        // The native button would draw its own focused look here. Both guards end with this block,
        // before the skinned look is asked for.
        TRedrawSuspended off(Host);
        TFlagGuard guard(FocusGuard());
        Inherited(Host, m);
    }
    if (watch.Freed()) return;
    // A fade in progress is told of the change; without one the button is simply invalidated.
    if (FadeTimer != nullptr)
        FadeTimer->Change();
    else
        SkinData->Invalidate();
}

void TsButtonCore::FocusOut(fw::TMessage& m) {
    if (!Host->Enabled() || Destroying()) {
        Inherited(Host, m);
        return;
    }
    // Stopped before the inherited call, since a handler run by that call may free the button.
    StopFade();
    // OnExit may free the button.
    const fw::TFreeWatch watch(Host);
    {
        TRedrawSuspended off(Host);
        Inherited(Host, m);
    }
    if (watch.Freed()) return;
    // Asked again because the handlers have run since WndProc tested it, and the skin may have
    // gone meanwhile.
    if (SkinData->Skinned()) {
        SkinData->HasFocus = false;
        RegionChanged = true;
        SkinData->Invalidate();
        HideGlow();
    }
}

void TsButtonCore::AfterInherited(fw::TMessage& m) {
    // Every message handled here is listed in ActsAfterInherited.
    const bool visibleOrDesign = Host->Visible() || Designing();
    switch (m.Msg) {
        case win::WM_SETFONT:
            if (!visibleOrDesign) return;
            // The updating flag would make PaintHandler return without drawing, so it is cleared
            // before the repaint is asked for.
            SkinData->SetUpdating(false);
            SkinData->Invalidate();
            return;
        case fw::CM_CANCELMODE:
            HideGlow();
            return;
        case fw::CM_SHOWINGCHANGED:
            // Hidden, itself or with a parent or its form: no glow stays around where it was.
            if (!Host->Showing()) HideGlow();
            return;
        case fw::CM_VISIBLECHANGED:
            if (Destroying() || (Variant.TextChangedOnlyVisible && !Host->Visible())) return;
            SkinData->BackgroundStale = true;
            SkinData->SetUpdating(false);
            if (visibleOrDesign) Repaint();
            return;
        case fw::CM_ENABLEDCHANGED:
            if (!visibleOrDesign || Destroying()) return;
            // PaintHandler draws nothing while the fade timer is enabled, so a disabled button has
            // to end its fade to show its new look.
            if (!Host->Enabled()) StopFade();
            SkinData->SetUpdating(false);
            SkinData->Invalidate();
            return;
        case fw::CM_ACTIONUPDATE:
            // Brings the button's enabled state in line with its action after each update of the
            // action.
            if (auto* action = dynamic_cast<fw::TCustomAction*>(Host->Action()))
                Host->SetEnabled(action->Enabled());
            return;
        default:
            return;
    }
}

// ---- State -------------------------------------------------------------------------------------------

int TsButtonCore::StdCurrentState() {
    // Asks the native button whether it is pushed, but only if the window handle exists, so that
    // asking does not create it.
    const bool pushed = Host->HandleAllocated() &&
                        (win::SendMessage(Host->Handle(), win::BM_GETSTATE, 0, 0) & win::BST_PUSHED) != 0;
    // State 2, pressed. With the left button held and the mouse dragged off, Hovered is false and
    // csLButtonDown is set, so the pressed look goes; a press with the space key keeps it without
    // hovering. fGlobalFlag stands in for the native pushed state when MouseUp wants that look,
    // and Down forces it regardless.
    if (((pushed || CoreState().fGlobalFlag) &&
         (SkinData->Hovered || !(Host->ControlState() & fw::csLButtonDown))) ||
        Down)
        return 2;
    // The style's type is a number, not a set of bits, so the whole masked value is compared: a
    // test of the bit alone would also match an automatic check box (3 against 1).
    const bool defStyle = Host->HandleAllocated() &&
                          (static_cast<win::DWORD>(win::GetWindowLongPtr(Host->Handle(), win::GWL_STYLE)) &
                           win::BS_TYPEMASK) == win::BS_DEFPUSHBUTTON;
    // State 1 serves the default, hovered or otherwise active button alike; 0 is the button at
    // rest.
    if (ActiveDefault || defStyle || ControlIsActive(SkinData) || (Designing() && Host->Default())) return 1;
    return 0;
}

// ---- Painting ----------------------------------------------------------------------------------------

void TsButtonCore::PaintHandler(win::HDC DC) {
    // During a form animation only painting into the print target goes through.
    if (CoreState().InAnimationProcess && (DC == nullptr || DC != SkinData->PrintTarget)) return;
    if (!Host->HandleAllocated()) return;
    const win::HWND h = Host->Handle();
    win::PAINTSTRUCT ps{};
    const bool ownDC = DC == nullptr;
    const bool bracket = ownDC && !CoreState().InAnimationProcess;
    // BeginPaint validates the window, without which WM_PAINT would keep coming. The drawing
    // itself uses a context from GetDC, which is not limited to the update region.
    if (bracket) win::BeginPaint(h, &ps);
    win::HDC dc = ownDC ? win::GetDC(h) : DC;
    // Gives back the context and closes the painting bracket on every way out, including the early
    // returns below.
    struct Release {
        win::HWND h;
        win::HDC dc;
        bool own, bracket;
        win::PAINTSTRUCT* ps;
        ~Release() {
            if (own) win::ReleaseDC(h, dc);
            if (bracket) win::EndPaint(h, ps);
        }
    } release{h, dc, ownDC, bracket, &ps};

    SkinData->SetUpdating(SkinData->GetUpdating());
    // While updating is held back nothing is drawn, and while a fade runs the picture on the
    // window is left to it.
    if (SkinData->UpdatingFlag || (FadeTimer != nullptr && FadeTimer->Enabled())) return;

    fw::TWinControl* parent = Host->Parent();
    // Clipped still holds the answer of the previous painting here and is renewed on the next
    // line. A button that has just come fully into view therefore gets a fresh background once
    // more.
    SkinData->BackgroundStale = SkinData->BackgroundStale || SkinData->Clipped ||
                                (parent != nullptr && GetBoolMsg(parent, SKC_GETCLIPPED));
    if (parent != nullptr) SkinData->Clipped = !RectInRect(parent->ClientRect(), Host->BoundsRect());

    // Read before the region is dropped, as it describes the region this painting starts with.
    const bool firstRegion = Region.IsFirst();
    Region.Drop();

    if (RegionChanged) SkinData->BackgroundStale = true;
    // The cheap way out of a hover: a kept look goes straight to the window and the painter is not
    // called.
    if (SkinData->BackgroundStale && !firstRegion && PutKeptShown(dc)) return;
    if (SkinData->BackgroundStale) Painter->PrepareCache();
    // The first region cuts the corners away: the parent repaints them, unless the whole cache,
    // copied below through the clipping taken before the region, paints them with the parent's
    // own background (a repaint of the parent there would paint the same pixels again).
    const bool redrawRegion = (firstRegion && !CacheOverParent) || CoreState().aSkinChanging;

    fw::TBitmap* cache = SkinData->CacheBitmap.get();
    // Preparing may leave no cache, and then there is nothing to copy.
    if (cache == nullptr) return;
    UpdateCorners(SkinData, Painter->CurrentState());
    // In a hover where the cache is let go after painting, the look the cache preparation kept (or
    // took) is kept as it goes on the window, corners restored, with the region the window is given,
    // for the next hover to put back.
    const bool keepShown = Pictures.HoldsLook() && RenewsRegion() && Region.Exists() &&
                           !FadingEnabled(SkinData) && dc != SkinData->PrintTarget && !Designing() &&
                           !(Host->ControlState() & fw::csAlignmentNeeded);
    if (keepShown) Pictures.Keep(SkinData, Region.Region(), CacheOverParent, true);
    const int w = Host->Width(), hgt = Host->Height();
    win::HDC src = cache->Canvas()->Handle();
    TsSkinArrays* manager = SkinOf(SkinData->GetSkinManager());
    // The corners and the bottom strip are copied before the window gets its new region. With
    // margins of 3 left, 4 top, 3 right and 5 bottom on a 75 x 25 button, the first copy is 3 x 4
    // at (0, 0), the strip 75 x 5 at (0, 20) and the last 3 x 4 at (72, 0).
    if (manager != nullptr && manager->IsValidImgIndex(SkinData->BorderMaskIndex)) {
        const int l = manager->MaskWidthLeft(SkinData->BorderMaskIndex);
        const int t = manager->MaskWidthTop(SkinData->BorderMaskIndex);
        const int r = manager->MaskWidthRight(SkinData->BorderMaskIndex);
        const int b = manager->MaskWidthBottom(SkinData->BorderMaskIndex);
        win::BitBlt(dc, 0, 0, l, t, src, 0, 0, win::SRCCOPY);
        win::BitBlt(dc, 0, hgt - b, w, b, src, 0, hgt - b, win::SRCCOPY);
        win::BitBlt(dc, w - r, hgt - b, r, b, src, w - r, hgt - b, win::SRCCOPY);
        win::BitBlt(dc, w - r, 0, r, t, src, w - r, 0, win::SRCCOPY);
    }

    // Whether the window's new shape takes in pixels the old one left out: a context of the window
    // taken before does not reach them.
    bool grown = false;
    if (dc != SkinData->PrintTarget && !Designing() && !(Host->ControlState() & fw::csAlignmentNeeded) &&
        Region.Exists()) {
        // Has to be asked before Apply: it compares the pending region with the one the window has
        // now.
        if (ownDC) grown = GrowsShape(Region.Region());
        Region.Apply(h, redrawRegion);
        const win::RECT bounds = Host->BoundsRect();
        // Compared with the bounds of the last painting: a button that went from 80 to 75 wide has
        // shrunk, and its old right corners now lie on the parent.
        const bool shrunk =
            (LastBounds.right - LastBounds.left) > w || (LastBounds.bottom - LastBounds.top) > hgt;
        // The old corners are invalidated in the parent only if it has no ready cache; the
        // rectangles are in the parent's coordinates, as LastBounds is.
        if (shrunk && parent != nullptr && parent->HandleAllocated() && !GetParentCache(SkinData).Ready &&
            manager != nullptr && manager->IsValidImgIndex(SkinData->BorderMaskIndex)) {
            const TsMaskData& mask = *manager->MaskAt(SkinData->BorderMaskIndex);
            const win::RECT& o = LastBounds;
            const win::RECT parts[3] = {{o.right - mask.WR, o.top, o.right, o.top + mask.WT},
                                        {o.right - mask.WR, o.bottom - mask.WB, o.right, o.bottom},
                                        {o.left, o.bottom - mask.WB, o.left + mask.WL, o.bottom}};
            for (const win::RECT& r : parts) win::InvalidateRect(parent->Handle(), &r, win::TRUE);
        }
        LastBounds = bounds;
    }

    // Saving and restoring leaves a caller's context as it came.
    const int saved = win::SaveDC(dc);
    win::BitBlt(dc, 0, 0, w, hgt, src, 0, 0, win::SRCCOPY);
    win::RestoreDC(dc, saved);
    if (grown) {
        win::ReleaseDC(h, dc);
        // A context taken after the new shape is in force reaches the added pixels. It also
        // replaces the one in the release guard, so that the right one is given back at the end.
        release.dc = dc = win::GetDC(h);
        win::BitBlt(dc, 0, 0, w, hgt, src, 0, 0, win::SRCCOPY);
    }
    // The look is kept: the cache is let go, as a hover that puts the kept look back leaves it.
    if (keepShown) ReleasePaintedCache(SkinData);
}

bool TsButtonCore::GrowsShape(win::HRGN Shape) const {
    const win::HWND h = Host->Handle();
    // GetWindowRgn and CombineRgn fill a region that already exists, so empty ones are made first,
    // and both are deleted before returning.
    win::HRGN old = win::CreateRectRgn(0, 0, 0, 0);
    // Without a region the window's shape is its whole rectangle.
    if (win::GetWindowRgn(h, old) == win::ERROR) win::SetRectRgn(old, 0, 0, Host->Width(), Host->Height());
    win::HRGN added = win::CreateRectRgn(0, 0, 0, 0);
    // What is left of the new shape after taking the old one away. From 75 x 25 to 80 x 25 a strip
    // 5 wide remains and the answer is true; a smaller shape leaves an empty region. A failed call
    // returns less than NULLREGION and counts as not grown.
    const bool grows = win::CombineRgn(added, Shape, old, win::RGN_DIFF) > win::NULLREGION;
    win::DeleteObject(added);
    win::DeleteObject(old);
    return grows;
}

bool TsButtonCore::PutKeptShown(win::HDC DC) {
    // Tries to show a kept look instead of painting one. Any false sends PaintHandler on to its
    // full painting, so nothing may be drawn or changed for good before the tests have passed.
    if (!Pictures.InTransition() || !RenewsRegion() || CoreState().aSkinChanging || FadingEnabled(SkinData) ||
        DC == SkinData->PrintTarget || Designing() || (Host->ControlState() & fw::csAlignmentNeeded))
        return false;
    win::HRGN keptRegion = nullptr;
    bool parentAlone = false;
    fw::TBitmap* kept = Pictures.Kept(&keptRegion, &parentAlone);
    if (kept == nullptr || keptRegion == nullptr) return false;
    // Only where the window has the kept look's shape already: giving it the same region again
    // changes nothing on the screen.
    const win::HWND h = Host->Handle();
    win::HRGN shape = win::CreateRectRgn(0, 0, 0, 0);
    const bool sameShape =
        win::GetWindowRgn(h, shape) != win::ERROR && win::EqualRgn(shape, keptRegion) != win::FALSE;
    // Only this copy of the window's shape is deleted; the kept region stays with Pictures.
    win::DeleteObject(shape);
    if (!sameShape) return false;
    // The cache holds another look, or none: it is let go, painted again when next asked for.
    if (SkinData->CacheBitmap != nullptr && !ReleasePaintedCache(SkinData)) return false;
    // The flag belongs to the look on the window, so it is taken over together with the kept
    // picture.
    CacheOverParent = parentAlone;
    LastBounds = Host->BoundsRect();
    win::BitBlt(DC, 0, 0, Host->Width(), Host->Height(), kept->Canvas()->Handle(), 0, 0, win::SRCCOPY);
    return true;
}

// Tells whether the pixels behind the button are purely the parent's own background. PaintHandler
// can then spare the parent a repaint around the first region, since the cache already holds those
// pixels.
bool TsButtonCore::ShowsParentAlone(const TCacheInfo& ParentCI) const {
    fw::TWinControl* parent = Host->Parent();
    if (parent == nullptr) return false;
    // The background a skinned parent paints: its cache, or the one colour it fills with.
    if (!ParentCI.Ready && (ParentCI.FallbackColor == sFuchsia || !GetBoolMsg(parent, SKC_ISSKINNED)))
        return false;
    // Nothing else of the parent's lies there.
    if (Host->Visible()) {
        const std::vector<const fw::TControl*>& overlapping = OverlappingChildren(parent);
        // The list is sorted by address, so the test costs a binary search and not a walk over the
        // siblings.
        return !std::binary_search(overlapping.begin(), overlapping.end(),
                                   static_cast<const fw::TControl*>(Host));
    }
    // A hidden button (printed, say) is not among the visible children.
    const win::RECT own = Host->BoundsRect();
    // The slower walk compares this button with each visible sibling and stops at the first
    // overlap.
    for (int i = 0; i < parent->ControlCount(); ++i) {
        fw::TControl* c = parent->Controls(i);
        if (c == Host || !c->Visible()) continue;
        win::RECT r = c->BoundsRect(), both{};
        if (win::IntersectRect(&both, &r, &own)) return false;
    }
    return true;
}

// Starts the cache for a painter: parent background, bitmap, font, then the item's background.
// Returns the state really painted, so that the caller can draw the rest in the same one.
int TsButtonCore::PaintBackground(TCacheInfo& ParentCI) {
    ParentCI = GetParentCache(SkinData);
    CacheOverParent = ShowsParentAlone(ParentCI);
    InitCacheBmp(SkinData);
    SkinData->CacheBitmap->Canvas()->Font()->Assign(Host->Font());
    int state = Painter->CurrentState();
    // The section may hold fewer states than the button knows. With States 2, state 2 becomes 1;
    // with States 0 or 1 it becomes 0.
    if (const TsGeneralData* s = SectionOf(SkinData)) state = std::min(state, std::max(0, s->States - 1));
    PaintItemBG(SkinData, ParentCI, state, win::RECT{0, 0, Host->Width(), Host->Height()},
                win::POINT{Host->Left(), Host->Top()}, SkinData->CacheBitmap.get());
    return state;
}

int TsButtonCore::HoverState() {
    // Packs what decides the look into one number, so that looks can be told apart by comparing
    // it. The state takes the two lowest bits, each flag one bit of its own, and the disabled kind
    // starts at bit 9: default look, focused and enabled, gives 1 + 4 + 8 = 13. A new property
    // that alters the look needs a bit here.
    return StdCurrentState() | (Host->Focused() ? 4 : 0) | (Host->Enabled() ? 8 : 0) |
           (ActionDisabled() ? 16 : 0) | (ShowFocus ? 32 : 0) | (WordWrap ? 64 : 0) | (Reflected ? 128 : 0) |
           (Down ? 256 : 0) | (static_cast<int>(DisabledKind) << 9);
}

// Must stay the same test as the one in RenewRegion: RestoreKept and KeepPainted use it to know
// whether a look comes with a region.
bool TsButtonCore::RenewsRegion() const {
    return !CoreState().InAnimationProcess && FadeTimer == nullptr;
}

bool TsButtonCore::RestoreKept() {
    // Outside a hover transition a restored look brings neither a region nor the parent flag with
    // it.
    if (!Pictures.InTransition()) return Pictures.Restore(SkinData);
    if (RenewsRegion()) {
        win::HRGN region = nullptr;
        if (!Pictures.Restore(SkinData, &region, &CacheOverParent)) return false;
        // The kept region becomes the pending one, which PaintHandler then applies to the window
        // as if it had just been built.
        Region.Take(region);
        return true;
    }
    // A pending region would be cut by the painting: only painting makes it right.
    return !Region.Exists() && Pictures.Restore(SkinData, nullptr, &CacheOverParent);
}

void TsButtonCore::KeepPainted() {
    if (!Pictures.InTransition()) return;
    if (RenewsRegion()) {
        // A look that should have a region but has none is not kept, since restoring it could not
        // give the window its shape.
        if (Region.Exists()) Pictures.Keep(SkinData, Region.Region(), CacheOverParent);
    } else {
        Pictures.Keep(SkinData, nullptr, CacheOverParent);
    }
}

void TsButtonCore::RenewRegion() {
    // During an animation or a fade the pending region stays as it is; otherwise it is started
    // again at the button's current size.
    if (CoreState().InAnimationProcess || FadeTimer != nullptr) return;
    Region.Replace(Host->Width(), Host->Height());
}

void TsButtonCore::PaintBorder(int State) {
    TsSkinArrays* manager = SkinOf(SkinData->GetSkinManager());
    if (manager == nullptr || !manager->IsValidImgIndex(SkinData->BorderMaskIndex)) return;
    const TsMaskData& mask = *manager->MaskAt(SkinData->BorderMaskIndex);
    // At rest (state 0) the border is left out when bit 0x2 of DrawMode is set; in the other
    // states it is painted whatever the bit says. The painting may cut the pending region, which
    // is why RenewRegion has to come first.
    if (State != 0 || !(mask.DrawMode & 0x2))
        PaintRgnBorder(SkinData->CacheBitmap.get(), Region.Region(), true, mask, State);
}

void TsButtonCore::ApplyColorChanges() {
    // Zero means no change, and the pass over the whole bitmap is skipped.
    if (SkinData->HUEOffset() != 0) ChangeBmpHUE(SkinData->CacheBitmap.get(), SkinData->HUEOffset());
    if (SkinData->Saturation() != 0) ChangeBmpSaturation(SkinData->CacheBitmap.get(), SkinData->Saturation());
}

void TsButtonCore::DimIfDisabled() {
    // Either is enough to dim the button: its own disabled state or that of its action.
    if (Host->Enabled() && !ActionDisabled()) return;
    const TCacheInfo ci = GetParentCache(SkinData);
    BmpDisabledKind(SkinData->CacheBitmap.get(), DisabledKind, Host->Parent(), ci,
                    win::POINT{Host->Left(), Host->Top()});
}

// ---- Press, release and keys -------------------------------------------------------------------------

void TsButtonCore::MouseDown(fw::TMouseButton Button) {
    if (!SkinData->Skinned() || !Host->Enabled() || Designing()) return;
    SkinData->SetUpdating(false);
    // Hints are switched off while the pressed look is started. The old setting is stored only if
    // none is stored yet, or the value already switched off would be taken for the original.
    if (Button == fw::mbLeft && !CoreState().ShowHintStored && fw::Application != nullptr) {
        CoreState().AppShowHint = fw::Application->ShowHint();
        fw::Application->SetShowHint(false);
        CoreState().ShowHintStored = true;
    }
    // Set for each mouse button, and MouseUp relies on it to recognise a release that belongs to a
    // press here.
    Pressed = true;
    // A button held Down shows the pressed look already, so there is no change to paint.
    if (Button == fw::mbLeft && !Down) {
        RegionChanged = true;
        SkinData->SetUpdating(SkinData->GetUpdating());
        SkinData->BackgroundStale = false;
        DoChangePaint(FadeTimer, SkinData, true, EventEnabled(aeMouseDown, AnimatEvents, nullptr), fdUp);
    }
    if (CoreState().ShowHintStored && fw::Application != nullptr) {
        fw::Application->SetShowHint(CoreState().AppShowHint);
        CoreState().ShowHintStored = false;
    }
}

// False is returned only for a release without a press here, or during destruction, when
// AlwaysRestoreHint is off; in that case the caller learns that nothing was done.
bool TsButtonCore::MouseUp(fw::TMouseButton Button, bool AlwaysRestoreHint) {
    if (!SkinData->Skinned() || !Host->Enabled() || Designing()) return true;
    if (Button == fw::mbLeft && (CoreState().ShowHintStored || AlwaysRestoreHint) &&
        fw::Application != nullptr) {
        fw::Application->SetShowHint(CoreState().AppShowHint);
        CoreState().ShowHintStored = false;
    }
    if (!Pressed || Destroying()) {
        if (AlwaysRestoreHint) {
            StopFade();
            return true;
        }
        return false;
    }
    Pressed = false;
    if (Button == fw::mbLeft && Host->Enabled()) {
        // At level 3 of 10, for instance, the press has not finished fading in.
        if (FadeTimer != nullptr && FadeTimer->FadeLevel < FadeTimer->Iterations) {
            // A quick click: the pressed image is shown at least once before the release fades.
            FadeTimer->SetEnabled(false);
            SkinData->BackgroundStale = true;
            {
                // Makes StdCurrentState treat the button as pushed although it has been let go.
                // RDW_UPDATENOW paints inside this scope, before the flag falls back.
                TFlagGuard pressedLook(CoreState().fGlobalFlag);
                win::RedrawWindow(Host->Handle(), nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_UPDATENOW);
            }
            // Leaves the pressed picture on the screen for 30 ms; with a manually driven clock
            // there is no waiting.
            if (!win::clock::IsManual()) std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        SkinData->SetUpdating(false);
        // Tested again, since the forced painting above ran in between.
        if (!Destroying()) {
            RegionChanged = true;
            SkinData->BackgroundStale = false;
            DoChangePaint(FadeTimer, SkinData, true, EventEnabled(aeMouseUp, AnimatEvents, nullptr), fdUp);
        }
    }
    return true;
}

void TsButtonCore::KeyUp(win::WPARAM Key) {
    // Space pushes the button from the keyboard, so its release has to bring back the unpressed
    // look; both marks make the repaint build it anew.
    if (SkinData->Skinned() && Key == win::VK_SPACE) {
        RegionChanged = true;
        SkinData->BackgroundStale = true;
        Repaint();
    }
}

}  // namespace skin
