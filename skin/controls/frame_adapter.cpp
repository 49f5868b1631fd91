/*
 * Skins a frame by taking over its window procedure and answering skin commands and paint messages
 * itself. NewWndProc gets a message first: SkinCommand answers what must work even while the frame
 * has no skin, then an unskinned frame falls back to the saved procedure, and a skinned one goes
 * on to SkinnedCommand or SkinnedMessage. Painting ends in OurPaintHandler, which either copies a
 * cache rebuilt by PrepareCache or, for a frame without a cache, fills the window directly. The
 * skin data's BackgroundStale and UpdatingFlag link the handlers: the first asks for a rebuild,
 * the second holds painting back.
 */
#include "skin/controls/frame_adapter.h"

#include "framework/graphics/colors.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/sysutils.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/menus.h"
#include "platform/gdi/gdi.h"
#include "skin/controls/container_paint.h"
#include "skin/controls/skinned_control.h"
#include "skin/controls/speed_button.h"
#include "skin/core/common_data.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/messages.h"
#include "skin/core/skin_options.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/menus.h"
#include "skin/forms/sb_utils.h"
#include "skin/graphics/borders.h"
#include "skin/graphics/cache_paint.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/item_paint.h"

namespace skin {

namespace {

// RDW_UPDATENOW makes the repaint happen before RedrawWindow returns, and RDW_FRAME takes in the
// non-client area, so nothing of the previous look stays on screen after a skin command.
constexpr win::UINT kRedrawAll =
    win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW | win::RDW_FRAME;

bool IsDesigning(const fw::TComponent* c) {
    return c != nullptr && (c->ComponentState() & fw::csDesigning) != 0;
}
bool IsDestroying(const fw::TComponent* c) {
    return c != nullptr && (c->ComponentState() & fw::csDestroying) != 0;
}

}  // namespace

// The base gets no owner at first: the adapter joins AOwner's component list only at
// InsertComponent, after the check, so a rejected owner never holds it. A null owner, or one that
// is not a frame, throws EInvalidOperation.
TsFrameAdapter::TsFrameAdapter(fw::TComponent* AOwner) : fw::TComponent(nullptr) {
    if (AOwner == nullptr || !AOwner->Is<fw::TCustomFrame>())
        throw fw::EInvalidOperation(
            mvs_FrameAdapterError1.empty()
                ? std::string("TsFrameAdapter adapter must be placed on the handled frame")
                : mvs_FrameAdapterError1);
    frame_ = static_cast<fw::TCustomFrame*>(AOwner);
    skinData_ = std::make_unique<TsCommonData>(this, true);
    skinData_->CtrlCode = 226;
    // On its own flag, redrawn with its children; answered on the common path.
    skinData_->ParentUpdated = {
        .Wait = TParentUpdatedAnswer::pwOwnFlag,
        .Redraw = win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW,
        .Common = true};
    skinData_->HostControl = frame_;
    skinData_->HostObject = frame_;
    // A section that is empty or merely repeats the class name counts as not chosen and becomes
    // GROUPBOX. AdaptFrame sets its own section after construction.
    if (skinData_->SkinSection().empty() || skinData_->SkinSection() == ClassName())
        skinData_->SetSkinSection("GROUPBOX");
    // The old procedure is saved before it is replaced, as unhandled messages are passed on to it.
    // skinData_ has to exist by now, because NewWndProc uses it from the first message on.
    savedWindowProc_ = frame_->WindowProc;
    frame_->WindowProc = fw::TWndMethod(this, &TsFrameAdapter::NewWndProc);
    AOwner->InsertComponent(this);
    if (!frame_->HandleAllocated() || GetBoolMsg(frame_->Handle(), SKC_ISSKINNED)) skinData_->UpdateIndexes();
    HookPopups();
    frame_->Invalidate();
}

// Puts back the procedure found at construction, so a hook laid over the adapter's must come off
// before the adapter goes. frame_ is cleared last; NewWndProc takes a null frame as the sign to do
// no skin work.
TsFrameAdapter::~TsFrameAdapter() {
    TmvMainWnd::DestroyHandler(scrollHandler_);
    scrollHandler_ = nullptr;
    if (frame_ != nullptr && savedWindowProc_) frame_->WindowProc = savedWindowProc_;
    frame_ = nullptr;
}

// Looks the section up again once streaming is done, since the published SkinData may have brought
// another section than the constructor chose. Without a window or a manager nothing is done here.
void TsFrameAdapter::Loaded() {
    fw::TComponent::Loaded();
    TsSkinOptions* manager = OptionsOf(skinData_->GetSkinManager());
    if (frame_ == nullptr || manager == nullptr || !frame_->HandleAllocated() ||
        !GetBoolMsg(frame_->Handle(), SKC_ISSKINNED))
        return;
    skinData_->UpdateIndexes();
    if (!manager->Active() || IsDesigning(this)) return;
    HookPopups();
    // SkinningRules is a set of bits and srThirdParty a bit position, hence the shift.
    if (skinData_->Skinned() && (manager->SkinningRules() & (1u << srThirdParty)) != 0) AddToAdapter(frame_);
}

// Covers the popup menus the frame owns and the one assigned to it, which may belong to another
// component. A menu that is both is passed twice, and the constructor, Loaded and SKC_NEWSKIN all
// call this, so HookPopupMenu has to accept a menu it already knows.
void TsFrameAdapter::HookPopups() {
    TsSkinOptions* manager = OptionsOf(skinData_->GetSkinManager());
    if (frame_ == nullptr || manager == nullptr || manager->SkinableMenus() == nullptr ||
        !manager->SkinnedPopups())
        return;
    for (int i = 0; i < frame_->ComponentCount(); ++i)
        if (auto* menu = dynamic_cast<fw::TPopupMenu*>(frame_->Components(i)))
            manager->SkinableMenus()->HookPopupMenu(menu, true);
    if (frame_->PopupMenu() != nullptr) manager->SkinableMenus()->HookPopupMenu(frame_->PopupMenu(), true);
}

bool TsFrameAdapter::ManagerActive() const {
    TsSkinLook* manager = LookOf(skinData_->GetSkinManager());
    return manager != nullptr && manager->Active();
}

// ---- Messages ----------------------------------------------------------------------------------------

void TsFrameAdapter::NewWndProc(fw::TMessage& Message) {
    if (IsDesigning(this) || frame_ == nullptr) {
        if (savedWindowProc_) savedWindowProc_(Message);
        return;
    }
    // Must come before the test for a skin: a frame that has none yet could otherwise never take
    // SKC_NEWSKIN.
    if (SkinCommand(Message)) return;
    if (IsDestroying(this) || IsDestroying(frame_) || !skinData_->Skinned() || !ManagerActive()) {
        // A frame without a skin under an active manager gets another chance when its visibility
        // changes: its section is looked up again and SKC_NEWSKIN is broadcast from it. The
        // message itself still goes to the saved procedure.
        if (ManagerActive() && frame_->HandleAllocated() &&
            (Message.Msg == fw::CM_VISIBLECHANGED || Message.Msg == fw::CM_SHOWINGCHANGED)) {
            skinData_->UpdateIndexes();
            fw::TMessage news{SM_MORVANTCMD, MakeSkinCommand(SKC_NEWSKIN, 1),
                              reinterpret_cast<win::LPARAM>(skinData_->GetSkinManager()), 0};
            MorvantBroadCast(frame_, news);
        }
        savedWindowProc_(Message);
        return;
    }
    if (Message.Msg == SM_MORVANTCMD) {
        // A command SkinnedCommand leaves alone ends in CommonWndProc and does not reach the saved
        // procedure.
        if (!SkinnedCommand(Message)) CommonWndProc(Message, skinData_.get());
        return;
    }
    SkinnedMessage(Message);
}

// The commands answered whether or not the frame is skinned right now; true when handled.
bool TsFrameAdapter::SkinCommand(fw::TMessage& Message) {
    // Zero means the message carries no skin command. Returning false does not mean nothing was
    // done: some cases below act and still let the message travel on.
    const int cmd = SkinCommandOfMessage(Message);
    if (cmd == 0) return false;
    TsCommonData* data = skinData_.get();
    // New skin, removal and refresh are acted on here only when IsOwnSkinChange accepts them;
    // otherwise they continue on the normal path.
    const bool own = IsOwnSkinChange(Message, data);
    switch (cmd) {
        case SKC_NEWSKIN:
            if (!own) return false;
            // The broadcast goes out before the frame's own data is updated; removal and refresh
            // do it the other way round. Popups are hooked again afterwards, as menus may have
            // been added since the last time.
            MorvantBroadCast(frame_, Message);
            CommonWndProc(Message, data);
            HookPopups();
            return true;
        case SKC_REMOVESKIN:
            if (!own) return false;
            // The pointer is cleared along with the handler because WM_PRINT tests it before
            // drawing scroll bars.
            TmvMainWnd::DestroyHandler(scrollHandler_);
            scrollHandler_ = nullptr;
            CommonWndProc(Message, data);
            MorvantBroadCast(frame_, Message);
            if (frame_->HandleAllocated()) {
                // SWP_FRAMECHANGED makes Windows recalculate the non-client area although position
                // and size stay the same, so the frame gets its plain borders back before the
                // redraw.
                win::SetWindowPos(
                    frame_->Handle(), nullptr, 0, 0, 0, 0,
                    win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_FRAMECHANGED);
                win::RedrawWindow(frame_->Handle(), nullptr, nullptr, kRedrawAll);
            }
            return true;
        case SKC_REFRESH:
            if (!own) return false;
            CommonWndProc(Message, data);
            data->UpdateIndexes();
            if (data->GetSkinManager() != nullptr) {
                MorvantBroadCast(frame_, Message);
                if (frame_->HandleAllocated())
                    win::RedrawWindow(frame_->Handle(), nullptr, nullptr, kRedrawAll);
                RefreshScrolls(data, scrollHandler_);
            }
            return true;
        case SKC_ISSKINNED:
            Message.Result = 1;
            return true;
        case SKC_GETSECTIONINDEX:
            if (Message.LParam != 0)
                reinterpret_cast<TmvSectionInfo*>(Message.LParam)->SectionIndex = data->SectionIndex;
            return true;
        case SKC_GETAPPLICATION:
            Message.Result = reinterpret_cast<win::LRESULT>(fw::Application);
            return true;
        case SKC_STOPFADING:
            MorvantBroadCast(frame_, Message);
            // False, so that a skinned frame's own fade command still reaches CommonWndProc after
            // the broadcast.
            return false;
        case SKC_BEFORESCROLL:
        case SKC_AFTERSCROLL:
            if (frame_->HandleAllocated() &&
                (GetBoolMsg(frame_, SKC_MOVENEEDSREPAINT) || data->RepaintIfMoved())) {
                // Redraw is switched off before the scroll and on after it, so the two commands
                // must come in pairs. WM_SETREDRAW does not draw what was missed meanwhile, hence
                // the explicit redraw of the window and its children.
                const bool after = cmd == SKC_AFTERSCROLL;
                win::SendMessage(frame_->Handle(), win::WM_SETREDRAW, after ? win::TRUE : win::FALSE, 0);
                if (after)
                    win::RedrawWindow(
                        frame_->Handle(), nullptr, nullptr,
                        win::RDW_INVALIDATE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW | win::RDW_FRAME);
            }
            return false;
        default:
            return false;
    }
}

bool TsFrameAdapter::SkinnedCommand(fw::TMessage& Message) {
    TsCommonData* data = skinData_.get();
    switch (SkinCommandOfMessage(Message)) {
        case SKC_SETUPDATING:
            // Only a low word of 1 sets the flag; any other value clears it. The command is then
            // handed to the direct child controls, so they follow the frame's state.
            data->UpdatingFlag = win::LOWORD(static_cast<win::DWORD>(Message.WParam)) == 1;
            for (int i = 0; i < frame_->ControlCount(); ++i)
                frame_->Controls(i)->Perform(Message.Msg, Message.WParam, Message.LParam);
            return true;
        case SKC_GETUPDATING:
            // Bit 0 of StateFlags overrides the flag: while it is set the answer is 0 even if
            // UpdatingFlag is true.
            Message.Result = (data->UpdatingFlag && (data->StateFlags & 1) == 0) ? 1 : 0;
            return true;
        case SKC_MOVENEEDSREPAINT: {
            TsSkinArrays* manager = SkinOf(data->GetSkinManager());
            bool needs = false;
            if (manager != nullptr && manager->IsValidSkinIndex(data->SectionIndex)) {
                const TsGeneralData& s = *manager->SectionAt(data->SectionIndex);
                // A section with any gradient or image share counts as depending on position, so
                // it has to be redrawn after a move. An invalid section index leaves the answer at
                // 0.
                needs = s.GradientPercent + s.ImagePercent > 0 || data->RepaintIfMoved();
            }
            Message.Result = needs ? 1 : 0;
            Message.LParam = Message.Result;
            return true;
        }
        case SKC_GETCOLOR:
            Message.Result = ColorAnswer();
            return true;
        default:
            return false;
    }
}

// Answers with the one colour that stands for the frame's background. sFuchsia is a marker for a
// cached frame, whose surface cannot be given as a single colour. Transparency 0 yields the
// section's colour and 100 the parent's.
win::LRESULT TsFrameAdapter::ColorAnswer() {
    TsCommonData* data = skinData_.get();
    if (!data->Skinned()) return fw::ColorToRGB(frame_->Color());
    if (IsCached(data)) return sFuchsia;
    TsSkinArrays* manager = SkinOf(data->GetSkinManager());
    const TsGeneralData& s = *manager->SectionAt(data->SectionIndex);
    const int t = s.Transparency;
    if (t == 0) return s.Color;
    fw::TColor parent = fw::ColorToRGB(frame_->Color());
    if (fw::TWinControl* p = frame_->Parent(); p != nullptr && p->HandleAllocated()) {
        const fw::TColor asked = GetControlColor(p->Handle());
        // A parent that answers with the marker has no single colour either, so its Color property
        // serves instead of the marker being taken for a real colour.
        parent = asked == static_cast<fw::TColor>(sFuchsia) ? fw::ColorToRGB(p->Color()) : asked;
    }
    if (t == 100) return parent;
    win::LRESULT mixed = 0;
    for (int shift : {0, 8, 16}) {
        const int pb = static_cast<int>((parent >> shift) & 0xFF), sb = (s.Color >> shift) & 0xFF;
        mixed |= static_cast<win::LRESULT>(IntToByte((t * (pb - sb) + sb * 256) >> 8)) << shift;
    }
    return mixed;
}

void TsFrameAdapter::SkinnedMessage(fw::TMessage& Message) {
    TsCommonData* data = skinData_.get();
    switch (Message.Msg) {
        case win::WM_MOVE:
        case win::WM_SIZE: {
            const bool size = Message.Msg == win::WM_SIZE;
            // The flag is only raised here, never cleared; PrepareCache clears it. A resize always
            // makes the cache stale, a move only if RepaintIfMoved says so.
            data->BackgroundStale = data->BackgroundStale || size || data->RepaintIfMoved();
            if (data->BackgroundStale) {
                fw::TMessage m{SM_MORVANTCMD, MakeSkinCommand(SKC_INVALIDATEBG, 1), 0, 0};
                frame_->Broadcast(m);
            }
            if (size && frame_->HandleAllocated()) win::InvalidateRect(frame_->Handle(), nullptr, win::TRUE);
            savedWindowProc_(Message);
            return;
        }
        case win::WM_PAINT:
            if (frame_->Parent() == nullptr || IsDestroying(this)) break;
            PaintMessage(Message);
            return;
        case win::WM_ERASEBKGND:
            if (!frame_->Showing()) break;
            if (!CoreState().InAnimationProcess) {
                data->UpdatingFlag = data->GetUpdating();
                // A frame without a cache is painted here, because PaintMessage draws only cached
                // ones. A cached frame whose cache is stale is left to WM_PAINT, which rebuilds
                // it. The result 1 tells Windows the background is done, even when nothing was
                // drawn.
                if (!data->UpdatingFlag && (!IsCached(data) || !data->BackgroundStale))
                    OurPaintHandler(reinterpret_cast<win::HDC>(Message.WParam));
            }
            Message.Result = 1;
            return;
        case win::WM_NCPAINT:
            data->UpdatingFlag = data->GetUpdating();
            Message.Result = 0;
            return;
        case win::WM_PARENTNOTIFY: {
            const win::UINT event = win::LOWORD(static_cast<win::DWORD>(Message.WParam));
            // Child windows that come or go while the frame is loading or being created are passed
            // over; Loaded does the lookup for the first case. Otherwise the saved procedure runs
            // before UpdateScrolls, so the scroll bars are computed after the frame has dealt with
            // the change.
            if ((event == win::WM_CREATE || event == win::WM_DESTROY) &&
                (frame_->ComponentState() & fw::csLoading) == 0 &&
                (frame_->ControlState() & fw::csCreating) == 0) {
                if (event == win::WM_CREATE && frame_->HandleAllocated()) {
                    data->UpdateIndexes();
                    TsSkinOptions* manager = OptionsOf(data->GetSkinManager());
                    if (manager != nullptr && (manager->SkinningRules() & (1u << srThirdParty)) != 0)
                        AddToAdapter(frame_);
                }
                savedWindowProc_(Message);
                UpdateScrolls(scrollHandler_, false);
                return;
            }
            break;
        }
        case win::WM_PRINT:
            data->UpdatingFlag = false;
            if (ControlIsReady(frame_)) {
                OurPaintHandler(reinterpret_cast<win::HDC>(Message.WParam));
                // Scroll bars are drawn after the content so that they lie on top of it.
                if (scrollHandler_ != nullptr)
                    Mv_NCPaint(scrollHandler_, frame_->Handle(), 1, 0, -1,
                               reinterpret_cast<win::HDC>(Message.WParam));
            }
            return;
        case fw::CM_VISIBLECHANGED:
            // Raised before the saved procedure runs, since that may already cause a paint, which
            // must not use the old cache.
            data->BackgroundStale = true;
            savedWindowProc_(Message);
            if (data->GetSkinManager() != nullptr && frame_->HandleAllocated())
                SendAMessage(frame_->Handle(), SKC_REFRESH,
                             reinterpret_cast<win::LPARAM>(data->GetSkinManager()));
            return;
        case fw::CM_MOUSEENTER:
            savedWindowProc_(Message);
            // Clears the hover of speed buttons that still show it, except the control named in
            // LParam, which the mouse is entering. Without this a button that missed its leave
            // message would stay hot.
            for (int i = 0; i < frame_->ControlCount(); ++i) {
                fw::TControl* c = frame_->Controls(i);
                auto* button = dynamic_cast<TsSpeedButton*>(c);
                if (button != nullptr && reinterpret_cast<win::LPARAM>(c) != Message.LParam &&
                    button->SkinData()->Hovered)
                    c->Perform(fw::CM_MOUSELEAVE, 0, 0);
            }
            if (DefaultManager != nullptr && frame_->HandleAllocated())
                LookOf(DefaultManager)->SetActiveControl(frame_->Handle());
            return;
        case fw::CM_SHOWINGCHANGED: {
            savedWindowProc_(Message);
            RefreshScrolls(data, scrollHandler_);
            TsSkinOptions* manager = OptionsOf(data->GetSkinManager());
            if (manager != nullptr && (manager->SkinningRules() & (1u << srThirdParty)) != 0)
                AddToAdapter(frame_);
            return;
        }
        default:
            break;
    }
    savedWindowProc_(Message);
}

void TsFrameAdapter::PaintMessage(fw::TMessage& Message) {
    TsCommonData* data = skinData_.get();
    win::HWND wnd = frame_->Handle();
    // Invalidating with erase before BeginPaint makes BeginPaint send WM_ERASEBKGND for the full
    // client area, and that is where a frame without a cache gets painted.
    if (!IsCached(data)) win::InvalidateRect(wnd, nullptr, win::TRUE);
    win::PAINTSTRUCT ps{};
    // BeginPaint is called even when the message brings its own device context: it validates the
    // update region, without which Windows would keep sending WM_PAINT. That also holds when
    // updating suppresses the drawing.
    win::HDC paintDC = win::BeginPaint(wnd, &ps);
    const auto endPaint = fw::OnScopeExit([&] { win::EndPaint(wnd, &ps); });
    win::HDC dc = Message.WParam != 0 ? reinterpret_cast<win::HDC>(Message.WParam) : paintDC;
    const int saved = win::SaveDC(dc);
    if (IsCached(data) && !data->GetUpdating()) OurPaintHandler(dc);
    win::RestoreDC(dc, saved);
    Message.Result = 0;
}

void TsFrameAdapter::PrepareCache() {
    TsCommonData* data = skinData_.get();
    if (IsCached(data)) {
        InitCacheBmp(data);
        data->CacheBitmap->Canvas()->Font()->Assign(frame_->Font());
        // The parent's cache serves as background, and the frame's Left and Top tell which part of
        // it lies behind the frame.
        PaintItem(data, GetParentCache(data), false, 0, win::RECT{0, 0, frame_->Width(), frame_->Height()},
                  win::POINT{frame_->Left(), frame_->Top()}, data->CacheBitmap.get(), false);
    }
    data->BackgroundStale = false;
}

void TsFrameAdapter::OurPaintHandler(win::HDC DC) {
    TsCommonData* data = skinData_.get();
    // While an animation runs, only the print target may be drawn on; other device contexts are
    // left as they are.
    if (DC == nullptr || (CoreState().InAnimationProcess && DC != data->PrintTarget)) return;
    const int w = frame_->Width(), h = frame_->Height();
    if (IsCached(data)) {
        const int saved = win::SaveDC(DC);
        data->UpdatingFlag = data->GetUpdating();
        if (!data->UpdatingFlag) {
            // A cache last shown while the frame was partly outside its parent is not reused:
            // Clipped from the previous paint forces a rebuild, then is worked out afresh below.
            data->BackgroundStale = data->BackgroundStale || data->Clipped;
            data->Clipped = false;
            if (data->RepaintIfMoved() && frame_->Parent() != nullptr) {
                const win::RECT pr = frame_->Parent()->ClientRect();
                const win::POINT a{frame_->Left() + 1, frame_->Top() + 1};
                const win::POINT b{frame_->Left() + w - 1, frame_->Top() + h - 1};
                // Tests two corners moved in by one pixel. In a parent 100 wide, a frame 100 wide
                // at Left 0 gives x = 1 and 99, both inside; at Left 1 the second becomes 100,
                // which PtInRect excludes, so the frame counts as clipped.
                data->Clipped = !(win::PtInRect(&pr, a) && win::PtInRect(&pr, b));
            }
            // Kept in a local because PrepareCache clears the flag, while PaintControls below
            // still needs to know that the background changed.
            const bool stale = data->BackgroundStale;
            if (stale && !data->PaintNow) PrepareCache();
            const win::RECT whole{0, 0, w, h};
            CopyWinControlCache(frame_, data, whole, whole, DC, true, 0, 0);
            skin::PaintControls(DC, frame_, stale, win::POINT{0, 0}, nullptr, true);
            SetParentUpdated(frame_);
        }
        win::RestoreDC(DC, saved);
        return;
    }
    data->UpdatingFlag = false;
    const int border = SkinBorderMaxWidth(data);
    win::HDC dc = DC;
    win::HDC own = nullptr;
    // Unless the caller gave the print target, drawing goes to the window's own DC, whose origin
    // is the window's corner, not the client area's. The guard above the fill releases it on every
    // way out.
    if (DC != data->PrintTarget) dc = own = win::GetWindowDC(frame_->Handle());
    const auto release = fw::OnScopeExit([&] {
        if (own != nullptr) win::ReleaseDC(frame_->Handle(), own);
    });
    const int saved = win::SaveDC(dc);
    ExcludeControls(dc, frame_, actGraphic, 0, 0);
    if (border > 0) {
        InitCacheBmp(data);
        PaintBorderFast(data->CacheBitmap->Canvas()->Handle(), win::RECT{0, 0, w, h}, border, data, 0);
    }
    FillDC(dc, win::RECT{0, 0, w, h}, GetBGColor(data, 0, nullptr));
    // Undoes what ExcludeControls set on the DC for the fill, before the border and the controls
    // are drawn.
    win::RestoreDC(dc, saved);
    // The border was prepared in the cache bitmap and is copied after the fill, which covers the
    // whole rectangle and would otherwise paint over it.
    if (border > 0) BitBltBorder(dc, 0, 0, w, h, data->CacheBitmap->Canvas()->Handle(), 0, 0, border);
    skin::PaintControls(dc, frame_, true, win::POINT{0, 0}, nullptr, true);
    // The bitmap was only scratch space for the border here, so its pixels are given up; a frame
    // without a cache keeps no image between paints.
    data->CacheBitmap->SetSize(0, 0);
}

void TsFrameAdapter::Publish(fw::TPublisher<TsFrameAdapter>& p) {
    p.Object<TsCommonData>("SkinData", &TsFrameAdapter::SkinData);
}

// The adapter is not leaked: its constructor inserts it into the frame's component list, so the
// frame owns it and frees it. Section replaces the GROUPBOX default.
void AdaptFrame(fw::TWinControl* Frame, const char* Section) {
    auto* adapter = new TsFrameAdapter(Frame);
    adapter->SkinData()->SetSkinSection(Section);
}

}  // namespace skin
