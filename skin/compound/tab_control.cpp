/*
 * Paints a tab strip and its page area from the skin, while the native tab window stays the source
 * of captions, images and tab places. WndProc tries the skin commands, then the common skin path,
 * then its own cases, and otherwise falls through to the inherited handling, after which it brings
 * the arrows and the hot tab up to date. WM_PAINT merely opens a paint cycle; the drawing happens
 * in the erase message this raises, by way of MV_WMPaint and PaintOn. PaintOn fills the cache in
 * skinData_ with the unselected tabs and the page frame, copies it around the selected tab and
 * draws that tab straight onto the DC. HotTab carries the mouse position from the mouse messages
 * to the painting.
 */
#include "skin/compound/tab_control.h"

#include <algorithm>

#include "framework/rtl/free_watch.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/forms.h"
#include "platform/gdi/gdi.h"
#include "skin/compound/tab_paint.h"
#include "skin/controls/skinned_control.h"
#include "skin/core/core_state.h"
#include "skin/core/messages.h"
#include "skin/core/skin_look.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/cache_paint.h"
#include "skin/graphics/item_paint.h"
#include "skin/windows/spin_wnd.h"

namespace skin {

namespace {

// The halves are cast to short because client coordinates can be negative: a low word of 0xFFFB
// must become -5, not 65531.
win::POINT TabSignedPoint(win::LPARAM LParam) {
    return win::POINT{static_cast<short>(LParam & 0xFFFF), static_cast<short>((LParam >> 16) & 0xFFFF)};
}

}  // namespace

void RegisterTabControl() {
    fw::RegisterClasses<TsTabControl>();
}

TsTabControl::TsTabControl(fw::TComponent* AOwner)
    : fw::TTabControl(AOwner), skinData_(std::make_unique<TsCommonData>(this, true)) {
    skinData_->CtrlCode = 143;
    // Answered by the common path (CommonWndProc) right after the tab's own commands.
    skinData_->ParentUpdated = {.Wait = TParentUpdatedAnswer::pwParent,
                                .WhileSkinned = true,
                                .Redraw = win::RDW_INVALIDATE | win::RDW_ERASE,
                                .Common = true};
    // A window handle need not exist yet. CheckUpDown then returns early, and later calls, such as
    // the one after WM_SIZE, attach the arrows.
    AfterConstruction();
}

TsTabControl::~TsTabControl() {
    // The arrows' handler is released in the destructor's body, while skinData_, which is
    // destroyed after the body, still exists.
    FreeTabArrows(spinHandler_);
    Destroying();
}

void TsTabControl::AfterConstruction() {
    skinData_->Loaded();
    CheckUpDown();
}

void TsTabControl::Loaded() {
    fw::TTabControl::Loaded();
    skinData_->Loaded();
    CheckUpDown();
}

// Starts from the whole control and lets TCM_ADJUSTRECT (wParam 0) shrink it to the display area.
// Without a window the whole control, less its top 2 pixels, is the answer.
win::RECT TsTabControl::GetClRect() {
    win::RECT r{0, 0, Width(), Height()};
    if (HandleAllocated())
        win::SendMessage(Handle(), win::TCM_ADJUSTRECT, 0, reinterpret_cast<win::LPARAM>(&r));
    r.top += 2;
    return r;
}

// The geometry is read from the window at each call and not stored, so a strip held in a local
// goes out of date as soon as tabs or size change.
TsTabStrip TsTabControl::Strip() {
    return ReadTabStrip(HandleAllocated() ? Handle() : nullptr, Width(), Height(), 2);
}

win::RECT TsTabControl::SkinTabRect(int TabIndex, bool Active) {
    // A bad index or a missing window gives an empty rectangle. PtInRect matches no point in it
    // and PaintTabThroughBitmap skips it, so those callers need no test of their own.
    if (!HandleAllocated() || TabIndex < 0 || TabIndex >= Tabs()->Count()) return win::RECT{0, 0, 0, 0};
    return Strip().SkinTabRect(TabRect(TabIndex), Active);
}

win::RECT TsTabControl::TabsRect() {
    return Strip().TabsRect();
}

win::RECT TsTabControl::PageRect() {
    return Strip().PageRect();
}

int TsTabControl::TabRow(int TabIndex) {
    return Strip().TabRow(TabRect(TabIndex));
}

// Tests the unselected shape even of the selected tab, so its enlarged border does not count.
// Where shapes overlap, the lowest index wins.
int TsTabControl::GetTabUnderMouse(win::POINT P) {
    for (int i = 0; i < Tabs()->Count(); ++i) {
        const win::RECT r = SkinTabRect(i, false);
        if (win::PtInRect(&r, P)) return i;
    }
    return -1;
}

void TsTabControl::DrawSkinTab(int Index, int State, fw::TBitmap* Bmp, win::POINT Offset) {
    TsSkinManager* m = skinData_->GetSkinManager();
    if (Index < 0 || m == nullptr || Bmp == nullptr || !HandleAllocated()) return;
    const bool selected = Index == TabIndex();
    TsTabPaint p = TabPaintOf(this, skinData_.get(), tbpTabControl, Bmp, Offset, Strip());
    // A tab that begins left of the control, as one partly scrolled out of the row does, gets no
    // hot look.
    if (State == kTabHot && SkinTabRect(Index, selected).left < 0) return;
    // The enlarged shape needs both a kTabSelected request and an index that really is the
    // selected one; otherwise the tab keeps its plain size.
    p.TabRect = SkinTabRect(Index, State == kTabSelected && selected);
    p.State = State;
    p.Selected = State == kTabSelected && selected;
    // The buffer bounds the caption to 4095 characters and a terminator. It starts zeroed, so a
    // failed TCM_GETITEM leaves an empty caption.
    char text[4096] = {};
    win::TCITEM item{};
    item.mask = win::TCIF_TEXT | win::TCIF_IMAGE | win::TCIF_STATE;
    item.pszText = text;
    item.cchTextMax = static_cast<int>(sizeof(text));
    win::SendMessage(Handle(), win::TCM_GETITEM, static_cast<win::WPARAM>(Index),
                     reinterpret_cast<win::LPARAM>(&item));
    p.Caption = text;
    p.ImageIndex = item.iImage;
    p.Images = reinterpret_cast<win::HIMAGELIST>(win::SendMessage(Handle(), win::TCM_GETIMAGELIST, 0, 0));
    if (!DrawsOwnTabs(this)) {
        PaintSkinTab(p);
        return;
    }
    // The skinned background, then the control's own drawing 3 pixels inside the tab, in the
    // bitmap's coordinates.
    p.Caption.clear();
    p.Images = nullptr;
    PaintSkinTab(p);
    win::RECT r = SkinTabRect(Index, selected);
    // In a bitmap of its own the tab sits at the origin: {40, 2, 100, 24} becomes {0, 0, 60, 22}
    // and, after the inset, {3, 3, 57, 19}. In the cache the control's coordinates already fit.
    // Either way the rectangle is final, so OwnerDrawTab gets a zero origin.
    if (Bmp != skinData_->CacheBitmap.get()) win::OffsetRect(&r, -r.left, -r.top);
    win::InflateRect(&r, -3, -3);
    OwnerDrawTab(this, Bmp, win::POINT{0, 0}, Index, r, selected);
}

void TsTabControl::DrawSkinTab(int Index, int State, win::HDC DC) {
    if (Index < 0 || DC == nullptr) return;
    // This rectangle sets the size of the temporary bitmap, so it has to agree with the shape the
    // bitmap overload paints: enlarged for the selected tab, plain for the others.
    const win::RECT R = SkinTabRect(Index, State == kTabSelected);
    PaintTabThroughBitmap(
        DC, R, [&](fw::TBitmap* Bmp, win::POINT Offset) { DrawSkinTab(Index, State, Bmp, Offset); });
}

void TsTabControl::DrawSkinTabs(const TCacheInfo& CI) {
    fw::TBitmap* cache = skinData_->CacheBitmap.get();
    if (cache == nullptr) return;
    const TsTabStrip strip = Strip();
    const int selected = TabIndex();
    // The selected tab is left out because PaintOn draws it last. This control has no pages, so
    // the native index and the item index are the same number.
    std::vector<TsStripTab> behind;
    for (int i = 0; i < strip.TabCount; ++i)
        if (i != selected) behind.push_back(TsStripTab{i, i});
    PaintTabRows(this, cache, CI, strip, behind, [&](int Index) {
        // HotTab alone is not enough: with a style other than tsTabs, WMMouseMove tracks it even
        // when HotTrack is off, and then no tab may light up.
        DrawSkinTab(Index, Index == HotTab && HotTrack() ? kTabHot : kTabNormal, cache, win::POINT{0, 0});
    });
}

void TsTabControl::MV_WMPaint(win::HDC DC) {
    TsCommonData* data = skinData_.get();
    TsSkinManager* m = data->GetSkinManager();
    if (m == nullptr || !HandleAllocated()) return;
    // The state is stored as well as tested, because SKC_GETUPDATING answers from UpdatingFlag.
    // While an update is running nothing is drawn.
    data->UpdatingFlag = data->GetUpdating();
    if (data->UpdatingFlag) return;
    PaintControlOn(this, DC, [&](win::HDC dc) { PaintOn(dc); });
}

void TsTabControl::PaintOn(win::HDC dc) {
    TsCommonData* data = skinData_.get();
    // The cache counts as stale from here until the page frame is in it, and the flag is cleared
    // before anything is copied out.
    data->BackgroundStale = true;
    const TsTabStrip strip = Strip();
    const std::string section = PageSectionFor(data->SkinSection(), strip.Side);
    // Has to come before the tabs and the frame: TabPaintOf takes SectionIndex as the tabs'
    // fallback section, and PaintPageFrame chooses between skin and plain fill by it.
    ResolvePageSection(data, section);
    const TCacheInfo ci = GetParentCache(data);
    InitCacheBmp(data);
    // InitCacheBmp goes first because CacheBitmap is used here without a null test.
    data->CacheBitmap->SetSize(Width(), Height());
    if (strip.TabCount > 0) DrawSkinTabs(ci);
    // The frame is painted after the unselected tabs, so it covers them where the two overlap.
    const win::RECT page = strip.PageRect();
    PaintPageFrame(data, section, ci, page, win::POINT{Left(), Top()});
    data->BackgroundStale = false;
    const int selected = TabIndex();
    // TabIndex can be -1 although there are tabs. Then nothing is cut out of the copy and no tab
    // is drawn on top.
    const bool selectedTab = strip.TabCount > 0 && selected >= 0;
    const win::RECT sel = selectedTab ? SkinTabRect(selected, true) : win::RECT{};
    // The selected tab's place is left out of the copy and painted once by the next step; copying
    // the frame there first would make the tab flicker.
    CopyCacheAroundTab(this, data, dc, selectedTab ? &sel : nullptr, nullptr);
    if (strip.TabCount > 0 && selected >= 0) DrawSkinTab(selected, kTabSelected, dc);
    SetParentUpdated(this);
    // Comes last so that what is drawn for child controls lies over the tabs and the page.
    skin::PaintControls(dc, this, true, win::POINT{0, 0}, nullptr, true);
}

void TsTabControl::RepaintTab(int Index, int State, win::HDC DC) {
    if (!HandleAllocated() || Index < 0 || Index >= Tabs()->Count()) return;
    const int selected = TabIndex();
    // The selected tab is cut out at its enlarged size, so that a neighbour changing its look
    // cannot paint over the overlapping edge. When Index is the selected tab there is nothing to
    // protect.
    const bool otherSelected = selected >= 0 && selected != Index;
    const win::RECT sel = otherSelected ? SkinTabRect(selected, true) : win::RECT{0, 0, 0, 0};
    RepaintTabOn(this, DC, TabRect(Index), otherSelected ? &sel : nullptr,
                 [&](win::HDC Target) { DrawSkinTab(Index, State, Target); });
}

void TsTabControl::CheckUpDown() {
    // Calls that come too early are harmless: Loaded, a new skin, a resize or an inserted tab
    // leads here again.
    if (HasState(fw::csLoading) || !skinData_->Skinned() || !HandleAllocated()) return;
    SyncTabArrows(Handle(), spinHandler_, skinData_->GetSkinManager(), "UPDOWNBTN", true);
}

// True means the message is finished; false lets WndProc pass it on to the common skin path and
// further.
bool TsTabControl::SkinCommand(fw::TMessage& Message) {
    TsCommonData* data = skinData_.get();
    const bool own = IsOwnSkinChange(Message, data);
    switch (SkinCommandOfMessage(Message)) {
        case SKC_NEWSKIN:
            if (!own) return false;
            MorvantBroadCast(this, Message);
            CommonWndProc(Message, data);
            CheckUpDown();
            if (HandleAllocated()) win::RedrawWindow(Handle(), nullptr, nullptr, 0x585);
            return true;
        case SKC_REMOVESKIN:
            if (own) {
                CommonWndProc(Message, data);
                // The handler paints the arrows from the skin, so it is dropped before the redraw
                // that shows the control without one.
                FreeTabArrows(spinHandler_);
                if (HandleAllocated()) win::RedrawWindow(Handle(), nullptr, nullptr, 0x585);
            }
            // The children are told even when the removal does not concern this control's own
            // skin, and the result is false, so the message travels on.
            MorvantBroadCast(this, Message);
            return false;
        case SKC_REFRESH:
            if (!own) return false;
            CommonWndProc(Message, data);
            if (HandleAllocated()) {
                Repaint();
                win::SendMessage(Handle(), win::WM_NCPAINT, 0, 0);
            }
            CheckUpDown();
            MorvantBroadCast(this, Message);
            return true;
        case SKC_GETUPDATING:
            Message.Result = data->UpdatingFlag ? 1 : 0;
            return true;
        case SKC_GETBGINFO:
            if (!data->Skinned()) return false;
            CommonWndProc(Message, data);
            return true;
        default:
            return AnswerPlainSkinCommand(Message, data);
    }
}

// Returns true only when it has already run the inherited handling itself, which it does when the
// tab under the mouse changes. WndProc must not run it a second time then.
bool TsTabControl::WMMouseMove(fw::TMessage& Message) {
    if (DefaultManager != nullptr && !HasState(fw::csDesigning))
        LookOf(DefaultManager)->SetActiveControl(nullptr);
    const bool tracking = HotTrack() || Style() != fw::tsTabs;
    if (!tracking) return false;
    const win::POINT P = TabSignedPoint(Message.LParam);
    const win::RECT tabs = TabsRect();
    if (win::PtInRect(&tabs, P)) {
        const int T = GetTabUnderMouse(P);
        if (T == HotTab) return false;
        // The old tab is put back before the new one lights up. Going from tab 1 to tab 2 repaints
        // 1 as normal, sets HotTab to 2 and repaints 2 as hot; if 2 is the selected tab, HotTab
        // ends at -1 instead.
        if (HotTrack() && HotTab >= 0) RepaintTab(HotTab, kTabNormal);
        Inherited(Message);
        HotTab = T;
        if (T >= 0 && HotTrack()) {
            // The selected tab has no hot look. With HotTab at -1, leaving it later does not
            // repaint it as an unselected tab.
            if (T == TabIndex())
                HotTab = -1;
            else
                RepaintTab(T, kTabHot);
        }
        return true;
    }
    // The mouse has left the strip for the page, so the tab that was lit goes back to normal.
    if (HotTab >= 0) {
        RepaintTab(HotTab, kTabNormal);
        HotTab = -1;
    }
    return false;
}

void TsTabControl::WndProc(fw::TMessage& Message) {
    TsCommonData* data = skinData_.get();
    if (Message.Msg == SM_MORVANTCMD && SkinCommand(Message)) return;
    if (CommonWndProc(Message, data)) return;
    const bool designing = HasState(fw::csDesigning);
    if (data->Skinned()) {
        switch (Message.Msg) {
            case win::WM_SETFOCUS:
            case win::WM_KILLFOCUS:
            case fw::CM_ENTER:
            case fw::CM_EXIT:
                // Without a tab stop the focus change is left to the inherited handling, and
                // neither the focus state nor the cache is touched.
                if (!TabStop()) break;
                data->HasFocus = Message.Msg == win::WM_SETFOCUS || Message.Msg == fw::CM_ENTER;
                data->Hovered = false;
                data->BackgroundStale = true;
                if (!HasState(fw::csLoading) && HandleAllocated()) Repaint();
                break;
            case win::WM_PAINT: {
                if (HasState(fw::csDestroying)) break;
                // Asks for an erase of the whole client area; without that BeginPaint might send
                // no WM_ERASEBKGND, and nothing would be drawn.
                if (Parent() != nullptr) win::InvalidateRect(Handle(), nullptr, win::TRUE);
                win::PAINTSTRUCT ps{};
                // The painting happens at the erase that BeginPaint asks for.
                win::BeginPaint(Handle(), &ps);
                win::EndPaint(Handle(), &ps);
                Message.Result = 0;
                return;
            }
            case win::WM_ERASEBKGND:
                if (!Visible()) break;
                // During an animation nothing is painted, but the message is still consumed, so
                // the native erase does not show through.
                if (!CoreState().InAnimationProcess) MV_WMPaint(reinterpret_cast<win::HDC>(Message.WParam));
                Message.Result = 0;
                return;
            case win::WM_WINDOWPOSCHANGING:
                data->BackgroundStale = true;
                break;
            case win::WM_NCPAINT:
                // Swallowed so that no native border is drawn over the skin.
                return;
            case win::WM_MOUSEMOVE:
                if (!designing && WMMouseMove(Message)) return;
                break;
            case win::WM_MOUSELEAVE:
            case fw::CM_MOUSELEAVE:
                if (designing || !HotTrack()) break;
                Inherited(Message);
                // HotTab is cleared after the repaint, which still needs the old index. The
                // selected tab is skipped because it would be drawn in its unselected look.
                if (HotTab >= 0 && HotTab != TabIndex()) RepaintTab(HotTab, kTabNormal);
                HotTab = -1;
                return;
            case win::WM_PRINT:
                MV_WMPaint(reinterpret_cast<win::HDC>(Message.WParam));
                return;
            case fw::CM_MOUSEENTER:
                if (!Focused() && !designing) data->Hovered = true;
                break;
            default:
                break;
        }
    }
    // The change that the inherited handling reports may free the control.
    if (!fw::Survives(this, [&] { Inherited(Message); })) return;
    // Asked again because the inherited handling may have changed the skin state.
    if (!skinData_ || !data->Skinned()) return;
    switch (Message.Msg) {
        case win::WM_SIZE:
        // The scroll arrows come and go with the tabs as well as with the size.
        case win::TCM_INSERTITEM:
        case win::TCM_DELETEITEM:
        case win::TCM_DELETEALLITEMS:
            CheckUpDown();
            break;
        case win::TCM_SETCURSEL:
            // The old hot index may name the tab that is now selected, and a later RepaintTab
            // would draw that one as unselected.
            HotTab = -1;
            if (HandleAllocated())
                win::RedrawWindow(Handle(), nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ERASE);
            break;
        // Scrolling the row moves the tabs together, so the whole control is redrawn instead of
        // single tabs.
        case win::WM_HSCROLL:
            if (HandleAllocated())
                win::RedrawWindow(Handle(), nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ERASE);
            break;
        case fw::CN_NOTIFY:
            if (Message.LParam != 0 &&
                reinterpret_cast<win::NMHDR*>(Message.LParam)->code == win::TCN_SELCHANGE) {
                HotTab = -1;
                data->BackgroundStale = true;
                if (HandleAllocated())
                    win::RedrawWindow(Handle(), nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ERASE);
            }
            break;
        default:
            break;
    }
}

void TsTabControl::Publish(fw::TPublisher<TsTabControl>& p) {
    p.Object<TsCommonData>("SkinData", &TsTabControl::SkinData);
}

}  // namespace skin
