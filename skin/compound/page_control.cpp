/*
 * Implements a tab control and its pages so that they paint themselves from a skin. The page
 * control keeps one cache bitmap with the page frame and the unselected tabs; a sheet has no cache
 * and copies its background and border from there. WndProc tries skin commands first, then mouse
 * tracking, hints, page changes and skinned painting, before the inherited handling. Code that
 * changes the look sets BackgroundStale, and the next PaintOn that runs rebuilds the cache and
 * clears the flag. Close buttons are child controls while no skin is active and are painted into
 * the tabs when one is.
 */
#include "skin/compound/page_control.h"
#include "skin/core/core_state.h"

#include <algorithm>
#include <memory>

#include "framework/rtl/free_watch.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/forms.h"
#include "platform/gdi/gdi.h"
#include "skin/compound/tab_paint.h"
#include "skin/controls/skinned_control.h"
#include "skin/core/effects.h"
#include "skin/core/messages.h"
#include "skin/core/skin_options.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/animations.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/cache_paint.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/mask_paint.h"
#include "skin/windows/spin_wnd.h"

namespace skin {

namespace {

// RDW_UPDATENOW makes the repaint happen before RedrawWindow returns. Calls that may wait for the
// message loop pass their own flags without it, so that several changes in a row end in one paint.
constexpr win::UINT kRedrawAll = win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW | win::RDW_FRAME;
// Side in pixels of the child close button and of the one painted from CloseBtnSkin. A button
// taken from the skin's own glyph has the size of that image instead.
constexpr int kSkinnedButtonSize = 15;

// Each half of LParam is a signed 16-bit coordinate. With the mouse captured, x can be 0xFFFB left
// of the control: the cast gives -5, where the plain word would give 65531.
win::POINT SignedPoint(win::LPARAM LParam) {
    return win::POINT{static_cast<short>(LParam & 0xFFFF), static_cast<short>((LParam >> 16) & 0xFFFF)};
}

// PtInRect leaves out the right and bottom edges, so a point on the border of two adjoining tabs
// belongs to one of them. The empty rectangle that SkinTabRect returns for a bad index contains no
// point.
bool Inside(const win::RECT& R, win::POINT P) {
    return win::PtInRect(&R, P) != 0;
}

}  // namespace

void RegisterPageControl() {
    fw::RegisterClasses<TsPageControl, TsTabSheet>();
}

void TsTabSkinData::Publish(fw::TPublisher<TsTabSkinData>& p) {
    p.Bool("CustomColor", &TsTabSkinData::CustomColor, &TsTabSkinData::SetCustomColor).SetDefault(0);
    p.Bool("CustomFont", &TsTabSkinData::CustomFont, &TsTabSkinData::SetCustomFont).SetDefault(0);
    p.Str("SkinSection", &TsTabSkinData::SkinSection, &TsTabSkinData::SetSkinSection);
}

// ---- Close button of an unskinned tab ------------------------------------------------------------

TsTabBtn::TsTabBtn(fw::TComponent* AOwner) : TsSpeedButton(AOwner) {
    SetFlat(true);
    UpdateGlyph();
}

// The same bold red X that PaintButton writes over a CloseBtnSkin section; a change to one look
// has to be made in both places to keep them alike.
void TsTabBtn::UpdateGlyph() {
    SetCaption("X");
    Font()->SetStyle(fw::TFontStyles{fw::fsBold});
    Font()->SetColor(fw::clRed);
}

// ---- Tab sheet -----------------------------------------------------------------------------------

TsTabSheet::TsTabSheet(fw::TComponent* AOwner)
    : fw::TTabSheet(AOwner), skinData_(std::make_unique<TsTabSkinData>()) {}

TsTabSheet::~TsTabSheet() {
    // The button belongs to the page control and may be the one being clicked: it only forgets us.
    if (CloseButton != nullptr) {
        // CloseClick reads this pointer again after its event handler has run: null tells it that
        // the sheet was destroyed meanwhile.
        CloseButton->Page = nullptr;
        CloseButton->SetVisible(false);
    }
}

// Null for a sheet without a page control and for one that sits on a plain TPageControl. Callers
// then keep to the inherited behaviour or just store the new value.
TsPageControl* TsTabSheet::SkinnedPageControl() const {
    fw::TPageControl* pc = PageControl();
    return pc != nullptr && pc->Is<TsPageControl>() ? static_cast<TsPageControl*>(pc) : nullptr;
}

void TsTabSheet::CreateParams(fw::TCreateParams& Params) {
    fw::TTabSheet::CreateParams(Params);
    // With these class styles Windows invalidates the whole sheet whenever its size changes.
    // Without them, just the newly uncovered part is invalidated.
    Params.WindowClass.style &= ~(win::CS_HREDRAW | win::CS_VREDRAW);
}

// The tab's look is read from the sheet each time DrawSkinTab paints it, so a new value needs no
// lookup here, just a stale cache and a redraw. During loading, or without a window, the value is
// stored and nothing is painted.
void TsTabSheet::SetTabSkin(const std::string& Value) {
    if (tabSkin_ == Value) return;
    tabSkin_ = Value;
    TsPageControl* pc = SkinnedPageControl();
    if (pc != nullptr && !pc->HasState(fw::csLoading) && pc->HandleAllocated() && pc->Visible()) {
        pc->SkinData()->BackgroundStale = true;
        win::RedrawWindow(pc->Handle(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME);
    }
}

void TsTabSheet::SetButtonSkin(const std::string& Value) {
    if (buttonSkin_ == Value) return;
    buttonSkin_ = Value;
    if (TsPageControl* pc = SkinnedPageControl()) pc->SkinData()->Invalidate();
}

void TsTabSheet::SetUseCloseBtn(bool Value) {
    if (useCloseBtn_ == Value) return;
    useCloseBtn_ = Value;
    if (TsPageControl* pc = SkinnedPageControl()) {
        pc->ArrangeButtons();
        pc->SkinData()->Invalidate();
    }
}

// Copies the piece of the page control's cache that lies under the sheet, then has the child
// controls painted over it. Nothing is drawn while the page control is updating or before it has
// built its first cache.
void TsTabSheet::EraseBackground(win::HDC DC, TsPageControl* PC) {
    TsCommonData* data = PC->SkinData();
    data->UpdatingFlag = data->GetUpdating();
    if (DC == nullptr || data->UpdatingFlag || data->CacheBitmap == nullptr) return;
    // While the page control is being printed, a request for a DC other than the print target is
    // dropped.
    if ((data->StateFlags & ssPrinting) != 0 && DC != data->PrintTarget) return;
    const int bw = BorderWidth();
    // The target DC starts at the client area, inside the border, so the source is shifted by the
    // border width. A sheet at Left 4, Top 24 with a border of 2 copies from (6, 26) in the cache.
    CopyWinControlCache(this, data, win::RECT{Left() + bw, Top() + bw, Left() + Width(), Top() + Height()},
                        win::RECT{0, 0, Width(), Height()}, DC, false, 0, 0);
    skin::PaintControls(DC, this, true, win::POINT{0, 0}, nullptr, true);
}

void TsTabSheet::PaintBorder(TsPageControl* PC) {
    TsCommonData* data = PC->SkinData();
    data->UpdatingFlag = data->GetUpdating();
    if (data->UpdatingFlag || data->CacheBitmap == nullptr) return;
    // A window DC starts at the outer corner of the sheet, border included. The copy below
    // therefore uses Left and Top as they are, without the border shift that EraseBackground
    // needs.
    win::HDC dc = win::GetWindowDC(Handle());
    if (dc == nullptr) return;
    // The border strip shows the page control's cache at the sheet's place.
    BitBltBorder(dc, 0, 0, Width(), Height(), data->CacheBitmap->Canvas()->Handle(), Left(), Top(),
                 BorderWidth());
    win::ReleaseDC(Handle(), dc);
}

// True means that the message is answered; false lets WndProc carry on with it. State, section
// index and background come from the page control's data.
bool TsTabSheet::SkinCommand(fw::TMessage& Message, TsPageControl* PC) {
    TsCommonData* data = PC->SkinData();
    // LParam of these two commands names the skin manager that changed. A sheet whose page control
    // uses another manager ignores them, while SKC_NEWSKIN is handed to the children whichever
    // manager it names.
    const bool own = Message.LParam == reinterpret_cast<win::LPARAM>(data->GetSkinManager());
    switch (SkinCommandOfMessage(Message)) {
        case SKC_REMOVESKIN:
        case SKC_REFRESH:
            if (!own) return false;
            if (HandleAllocated() && Visible()) Repaint();
            MorvantBroadCast(this, Message);
            return false;
        case SKC_NEWSKIN:
            MorvantBroadCast(this, Message);
            return false;
        case SKC_PARENTUPDATED:
            // Answered here: a sheet has no skin state of its own (it paints with its page control's,
            // whose answer is the page control's). It waits for nothing, is left to the loop to
            // repaint, and its children are told at once.
            if (HandleAllocated())
                win::RedrawWindow(Handle(), nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ERASE);
            SetParentUpdated(this);
            return true;
        case SKC_GETUPDATING:
            if (!data->Skinned()) return false;
            Message.Result = data->GetUpdating() ? 1 : 0;
            return true;
        case SKC_GETSECTIONINDEX:
            // LParam carries the address of an int that the sender provides; a null address is
            // skipped, but the command still counts as answered.
            if (Message.LParam != 0) *reinterpret_cast<int*>(Message.LParam) = data->SectionIndex;
            return true;
        case SKC_GETBGINFO: {
            if (!data->Skinned() || Message.LParam == 0) return false;
            auto* info = reinterpret_cast<TmvBGInfo*>(Message.LParam);
            // Read before InitBGInfo is given the structure to fill, so the test below uses what
            // the sender asked for.
            const bool draw = info->DrawWanted;
            InitBGInfo(data, *info, 0, nullptr);
            if (info->AnswerKind == btCache && !draw) {
                // The sender gets the page control's cache, so the offset must lead to the sheet's
                // client corner within it. Offset (0, 0) with the sheet at (4, 24) and a border of
                // 2 becomes (6, 26). An answer that was drawn needs no such shift.
                info->Offset.x += Left() + BorderWidth();
                info->Offset.y += Top() + BorderWidth();
            }
            return true;
        }
        case SKC_SKINSTATE:
            // LParam 1 passes the command down to the sheet's children; another value asks for the
            // state flags.
            if (Message.LParam == 1) {
                fw::TMessage m = Message;
                for (int i = 0; i < ControlCount(); ++i) Controls(i)->Perform(m.Msg, m.WParam, m.LParam);
            } else {
                Message.Result = data->StateFlags;
            }
            return true;
        default:
            return AnswerPlainSkinCommand(Message, data);
    }
}

void TsTabSheet::WndProc(fw::TMessage& Message) {
    // Looked up for each message, because a sheet can be moved to another page control or have
    // none. Without a skinned one it behaves as a plain TTabSheet.
    TsPageControl* pc = SkinnedPageControl();
    if (pc == nullptr) {
        fw::TTabSheet::WndProc(Message);
        return;
    }
    if (Message.Msg == SM_MORVANTCMD && SkinCommand(Message, pc)) return;
    if (pc->SkinData()->Skinned()) {
        switch (Message.Msg) {
            case win::WM_ERASEBKGND:
                if (HasState(fw::csDestroying) || !Visible()) break;
                EraseBackground(reinterpret_cast<win::HDC>(Message.WParam), pc);
                // Tells Windows that the background is done, so it does not fill it with the class
                // brush afterwards.
                Message.Result = 1;
                return;
            case win::WM_PAINT:
                if (!Visible() || !HandleAllocated()) break;
                {
                    // The update region is widened to the whole client area, because BeginPaint
                    // clips to that region and the erase it triggers must cover the full sheet.
                    // The BeginPaint and EndPaint pair also validates the region; without it
                    // WM_PAINT would keep coming.
                    win::InvalidateRect(Handle(), nullptr, win::TRUE);
                    win::PAINTSTRUCT ps{};
                    win::BeginPaint(Handle(), &ps);  // erases: the page shows the control's cache
                    win::EndPaint(Handle(), &ps);
                }
                Message.Result = 0;
                return;
            case win::WM_PRINT:
                EraseBackground(reinterpret_cast<win::HDC>(Message.WParam), pc);
                Message.Result = 0;
                return;
            case win::WM_NCPAINT:
                // Without a border there is no strip to fill, and the inherited handling takes the
                // message.
                if (BorderWidth() <= 0 || !Visible() || !HandleAllocated()) break;
                PaintBorder(pc);
                Message.Result = 1;
                return;
            case win::WM_MOUSEMOVE:
                // The pointer is over the sheet itself, so no control is left as the manager's
                // active one. The inherited handling still gets the move.
                if (DefaultManager != nullptr && !HasState(fw::csDesigning))
                    LookOf(DefaultManager)->SetActiveControl(nullptr);
                break;
            case fw::CM_TEXTCHANGED:
                // The caption is painted into the page control's cache, not by the sheet, so the
                // cache has to be built again.
                pc->SkinData()->BackgroundStale = true;
                break;
            default:
                break;
        }
    }
    fw::TTabSheet::WndProc(Message);
}

void TsTabSheet::Publish(fw::TPublisher<TsTabSheet>& p) {
    p.Str("TabSkin", &TsTabSheet::TabSkin, &TsTabSheet::SetTabSkin);
    p.Str("ButtonSkin", &TsTabSheet::ButtonSkin, &TsTabSheet::SetButtonSkin);
    // Published as on by default, whereas ShowCloseBtns of the page control is published as off.
    // Switching on the latter thus gives a button to the sheets that have not opted out.
    p.Bool("UseCloseBtn", &TsTabSheet::UseCloseBtn, &TsTabSheet::SetUseCloseBtn).SetDefault(1);
    p.Object<TsTabSkinData>("SkinData", &TsTabSheet::SkinData);
}

// ---- Page control --------------------------------------------------------------------------------

TsPageControl::TsPageControl(fw::TComponent* AOwner)
    : fw::TPageControl(AOwner), skinData_(std::make_unique<TsCommonData>(this, true)) {
    skinData_->CtrlCode = 141;
    // Redrawn with its pages, and the active page hears the command at once; the command goes on to
    // the control's handling.
    skinData_->ParentUpdated = {.Wait = TParentUpdatedAnswer::pwParent,
                                .Redraw = kRedrawAll | win::RDW_ALLCHILDREN,
                                .GoesOn = true,
                                .Common = true,
                                .Step = [this] {
                                    if (ActivePage() != nullptr)
                                        ActivePage()->Perform(SM_MORVANTCMD,
                                                              MakeSkinCommand(SKC_PARENTUPDATED), 0);
                                }};
    skinData_->Loaded();
}

TsPageControl::~TsPageControl() {
    FreeTabArrows(spinHandler_);
    // Sets csDestroying while the members still exist. ArrangeButtons and DrawSkinTabs test that
    // state and leave without touching the pages.
    Destroying();
}

void TsPageControl::Loaded() {
    // Has to come first: CheckUpDown and ArrangeButtons do nothing while csLoading is set, and the
    // inherited Loaded clears that state.
    fw::TPageControl::Loaded();
    skinData_->Loaded();
    if (ActivePage() != nullptr) AddToAdapter(ActivePage());
    CheckUpDown();
    ArrangeButtons();
}

// Null when no page is active and also when the active one is a plain TTabSheet.
TsTabSheet* TsPageControl::ActiveSheet() const {
    fw::TTabSheet* p = ActivePage();
    return p != nullptr && p->Is<TsTabSheet>() ? static_cast<TsTabSheet*>(p) : nullptr;
}

// Accepts indexes out of range, so callers may pass HotTab or ActiveIndex while they are -1. A
// page that is not a TsTabSheet has no close button.
bool TsPageControl::UsesCloseBtn(int PageIndex) const {
    if (PageIndex < 0 || PageIndex >= PageCount()) return false;
    fw::TTabSheet* p = Pages(PageIndex);
    return p->Is<TsTabSheet>() && static_cast<TsTabSheet*>(p)->UseCloseBtn();
}

// ---- Geometry ------------------------------------------------------------------------------------

TsTabStrip TsPageControl::Strip() {
    // The geometry is read from the control on each call and not stored, so it needs no reset
    // after a resize or a style change. Without a window the display rectangle is left as
    // ReadTabStrip made it.
    TsTabStrip s = ReadTabStrip(HandleAllocated() ? Handle() : nullptr, Width(), Height(), 0);
    if (HandleAllocated()) s.Display = DisplayRect();
    return s;
}

// Takes a tab index, not a page index; the two differ once a page is hidden. With pages 0, 1, 2
// and page 1 hidden, page 2 has tab index 1. An index out of range, -1 included, gives an empty
// rectangle.
win::RECT TsPageControl::SkinTabRect(int TabIndex, bool Active) {
    if (!HandleAllocated() || TabIndex < 0 || TabIndex >= Tabs()->Count()) return win::RECT{0, 0, 0, 0};
    return Strip().SkinTabRect(TabRect(TabIndex), Active);
}

win::RECT TsPageControl::TabsRect() {
    return Strip().TabsRect();
}

win::RECT TsPageControl::PageRect() {
    return Strip().PageRect();
}

int TsPageControl::TabRow(int TabIndex) {
    return Strip().TabRow(TabRect(TabIndex));
}

// Returns a page index, or -1 when the point is on no tab. The unselected rectangle is used for
// the active tab as well.
int TsPageControl::GetTabUnderMouse(win::POINT P) {
    for (int i = 0; i < PageCount(); ++i) {
        const int t = Pages(i)->TabIndex();
        if (t >= 0 && Inside(SkinTabRect(t, false), P)) return i;
    }
    return -1;
}

int TsPageControl::VisibleTabsCount() const {
    int n = 0;
    for (int i = 0; i < PageCount(); ++i)
        if (Pages(i)->TabVisible()) ++n;
    return n;
}

// Falls back to the plain button section when there is no skin or the skin has no section for the
// arrows.
std::string TsPageControl::SpinSection() const {
    TsSkinArrays* m = SkinOf(skinData_->GetSkinManager());
    return m != nullptr && m->IsValidSkinIndex(m->GetSkinIndex("UPDOWNBTN")) ? "UPDOWNBTN" : "BUTTON";
}

// ---- Painting ------------------------------------------------------------------------------------

void TsPageControl::DrawSkinTab(int PageIndex, int State, fw::TBitmap* Bmp, win::POINT Offset) {
    // Offset is added to control coordinates. DrawSkinTabs passes (0, 0), as the cache has the
    // control's own layout; PaintButtonEx passes the negated tab corner, so the tab lands at (0,
    // 0) of a bitmap of its own size.
    TsSkinManager* m = skinData_->GetSkinManager();
    if (m == nullptr || Bmp == nullptr || PageIndex < 0 || PageIndex >= PageCount()) return;
    fw::TTabSheet* page = Pages(PageIndex);
    if (!page->TabVisible()) return;
    // The rectangle of a selected tab is used when both agree: the caller asks for the selected
    // state and the page really is the active one.
    const bool active = State == kTabSelected && page == ActivePage();
    TsTabPaint p = TabPaintOf(this, skinData_.get(), tbpPageControl, Bmp, Offset, Strip());
    p.TabRect = SkinTabRect(page->TabIndex(), active);
    // A tab whose left edge is scrolled out of the control gets no hot look.
    if (State == kTabHot && p.TabRect.left < 0) return;
    p.State = State;
    p.Selected = active;
    if (page->Is<TsTabSheet>()) p.TabSkin = static_cast<TsTabSheet*>(page)->TabSkin();
    p.Caption = page->GetText();
    p.Images = Images() != nullptr ? Images()->Handle() : nullptr;
    p.ImageIndex = page->ImageIndex();
    const bool focused = Focused();
    const bool side = p.Strip.Side == tsdLeft || p.Strip.Side == tsdRight;
    // With the strip at the left or right, a state other than 0 gets the focus frame; with the
    // strip at the top or bottom, the selected state alone does. Both need the control to have the
    // focus.
    p.FocusRect = showFocus_ && focused && (side ? State != 0 : State == kTabSelected);
    if (!DrawsOwnTabs(this)) {
        PaintSkinTab(p);
        return;
    }
    // The skinned background only; the control draws the rest in control coordinates.
    p.Caption.clear();
    p.Images = nullptr;
    p.FocusRect = false;
    PaintSkinTab(p);
    OwnerDrawTab(this, Bmp, Offset, page->TabIndex(), p.TabRect, State != kTabNormal);
}

// Paints the tab through a bitmap, so it reaches the screen in one step, and then puts the close
// button on top. No bitmap means that nothing was painted, and the button is left out too.
void TsPageControl::DrawSkinTab(int PageIndex, int State, win::HDC DC) {
    if (PageIndex < 0 || PageIndex >= PageCount() || DC == nullptr) return;
    fw::TTabSheet* page = Pages(PageIndex);
    if (!page->TabVisible()) return;
    const win::RECT R = SkinTabRect(page->TabIndex(), State == kTabSelected && page == ActivePage());
    const std::unique_ptr<fw::TBitmap> bmp = PaintTabThroughBitmap(
        DC, R, [&](fw::TBitmap* Bmp, win::POINT Offset) { DrawSkinTab(PageIndex, State, Bmp, Offset); });
    if (bmp == nullptr) return;
    // The bitmap holds this tab alone, with its corner at (0, 0). That makes it the button's
    // background at offset 0, 0, while R still gives the place on the DC.
    if (showCloseBtns_ && UsesCloseBtn(PageIndex)) PaintButton(DC, R, 0, MakeCacheInfo(bmp.get(), 0, 0));
}

void TsPageControl::DrawSkinTabs(const TCacheInfo& CI) {
    if (HasState(fw::csDestroying) || skinData_->CacheBitmap == nullptr) return;
    fw::TBitmap* cache = skinData_->CacheBitmap.get();
    std::vector<TsStripTab> behind;
    for (int i = 0; i < PageCount(); ++i) {
        fw::TTabSheet* page = Pages(i);
        // The active tab stays out of the cache, since PaintOn draws it straight to the screen. A
        // change of focus can therefore redraw that tab without a rebuild. Each entry carries the
        // tab index, for the rows, and the page index, which the callback gets.
        if (page->TabVisible() && page != ActivePage()) behind.push_back(TsStripTab{page->TabIndex(), i});
    }
    PaintTabRows(this, cache, CI, Strip(), behind, [&](int Page) {
        DrawSkinTab(Page, kTabNormal, cache, win::POINT{0, 0});
    });
}

void TsPageControl::MvPaint(win::HDC DC) {
    TsCommonData* data = skinData_.get();
    TsSkinManager* m = data->GetSkinManager();
    if (m == nullptr || !data->Skinned() || HasState(fw::csLoading) || !HandleAllocated()) return;
    if (Parent() != nullptr && Parent()->HasState(fw::csDestroying)) return;
    // Refreshed here because SKC_GETUPDATING answers with this flag. When painting is dropped
    // during an update, BackgroundStale is left untouched, so the next paint still rebuilds the
    // cache.
    data->UpdatingFlag = data->GetUpdating();
    if (data->UpdatingFlag) return;
    PaintControlOn(this, DC, [&](win::HDC dc) { PaintOn(dc); });
}

// Brings the cache up to date if needed, copies it to dc and adds what the cache does not hold:
// buttons, child controls, the hot tab and, last, the selected tab.
void TsPageControl::PaintOn(win::HDC dc) {
    TsCommonData* data = skinData_.get();
    win::RECT clip{0, 0, 0, 0};
    win::GetClipBox(dc, &clip);
    // True when dc shows less than the whole control. For a control of 200 by 100, a clip box of
    // (0, 0, 200, 40) sets it, and a clipped paint rebuilds the cache.
    data->Clipped = clip.left != 0 || clip.top != 0 || clip.right != Width() || clip.bottom != Height();
    // Decided before InitCacheBmp runs below, so a cache that is absent or has the size from
    // before a resize is still recognised here.
    const bool rebuild = data->BackgroundStale || data->Clipped ||
                         (Parent() != nullptr && GetBoolMsg(Parent(), SKC_GETCLIPPED)) ||
                         data->CacheBitmap == nullptr || data->CacheBitmap->Width() != Width() ||
                         data->CacheBitmap->Height() != Height();
    const TsTabStrip strip = Strip();
    // The section depends on the side the tabs are on, so it is resolved at each paint and follows
    // a change of tab position.
    PageSection = PageSectionFor(data->SkinSection(), strip.Side);
    ResolvePageSection(data, PageSection);
    const TCacheInfo ci = GetParentCache(data);
    InitCacheBmp(data);
    const bool hasTabs = strip.TabCount > 0;
    if (rebuild) {
        if (hasTabs) DrawSkinTabs(ci);
        const win::RECT page = strip.PageRect();
        PaintPageFrame(data, PageSection, ci, page, win::POINT{Left(), Top()});
        // Cleared once tabs and frame are both in the cache. A paint that finds the flag unset
        // copies the old picture without building it again.
        data->BackgroundStale = false;
    }
    const int active = ActiveIndex();
    const bool activeTab = hasTabs && active >= 0 && Pages(active)->TabVisible();
    const win::RECT selected = activeTab ? SkinTabRect(Pages(active)->TabIndex(), true) : win::RECT{};
    // The cache has no picture of the active tab, so its rectangle is handed to the copy and the
    // tab itself is drawn afterwards, over its neighbours. Without a visible active tab the
    // pointer is null.
    CopyCacheAroundTab(this, data, dc, activeTab ? &selected : nullptr, [&] {
        PaintButtons(dc);
        skin::PaintControls(dc, this, true, win::POINT{0, 0}, nullptr, true);
        // A hot tab stays hot when the whole control repaints.
        if (hasTabs && HotTab >= 0 && HotTab < PageCount() && HotTab != active && HotTrack() &&
            Pages(HotTab)->TabVisible())
            DrawSkinTab(HotTab, kTabHot, dc);
    });
    if (activeTab) DrawSkinTab(active, kTabSelected, dc);
    // The sheet's border strip is a copy of this cache, so it has to be painted again now that the
    // cache may have changed.
    if (fw::TTabSheet* page = ActivePage();
        page != nullptr && page->BorderWidth() > 0 && page->HandleAllocated())
        win::SendMessage(page->Handle(), win::WM_NCPAINT, 0, 0);
    LastVisibleTabs = VisibleTabsCount();
}

void TsPageControl::RepaintTab(int PageIndex, int State, win::HDC DC) {
    if (!HandleAllocated() || PageIndex < 0 || PageIndex >= PageCount() || !Pages(PageIndex)->TabVisible())
        return;
    fw::TTabSheet* active = ActivePage();
    const bool otherSelected = active != nullptr && active != Pages(PageIndex) && active->TabVisible();
    // The selected tab can overlap the one being repainted. Its rectangle goes along so that the
    // repaint can respect it; when the repainted tab is itself the selected one, there is nothing
    // to spare.
    const win::RECT sel = otherSelected ? SkinTabRect(active->TabIndex(), true) : win::RECT{0, 0, 0, 0};
    RepaintTabOn(this, DC, TabRect(Pages(PageIndex)->TabIndex()), otherSelected ? &sel : nullptr,
                 [&](win::HDC Target) { DrawSkinTab(PageIndex, State, Target); });
}

// ---- Scroll arrows -------------------------------------------------------------------------------

void TsPageControl::CheckUpDown() {
    // The Windows tab control creates and removes its scroll arrows by itself as the tabs stop or
    // start to fit. This method brings spinHandler_ in line with the window found now, and is
    // therefore called after sizing, scrolling and page changes and before painting.
    if (HasState(fw::csLoading) || !HandleAllocated()) return;
    if (!skinData_->Skinned()) {
        FreeTabArrows(spinHandler_);
        return;
    }
    const win::HWND arrows = FindTabArrows(Handle());
    if (arrows != nullptr && !showUpDown_) {
        // The handler is released before its window is destroyed, so it is not left attached to a
        // dead window.
        FreeTabArrows(spinHandler_);
        win::DestroyWindow(arrows);
        return;
    }
    SyncTabArrows(Handle(), spinHandler_, skinData_->GetSkinManager(), SpinSection(), false);
}

void TsPageControl::SetShowUpDown(bool Value) {
    if (showUpDown_ == Value) return;
    showUpDown_ = Value;
    if (Value) {
        // The arrows were destroyed while the property was off. A new window lets the tab control
        // create them again.
        if (!HasState(fw::csLoading) && HandleAllocated()) RecreateWnd();
        return;
    }
    // The window handle is taken first, because the next line gives up the handler that knows it.
    // An unskinned control has no handler, and the arrows are then looked up among its children.
    win::HWND arrows = spinHandler_ != nullptr ? spinHandler_->WndHandle : nullptr;
    FreeTabArrows(spinHandler_);
    if (arrows == nullptr && HandleAllocated()) arrows = FindTabArrows(Handle());
    if (arrows != nullptr) win::DestroyWindow(arrows);
}

void TsPageControl::SetShowFocus(bool Value) {
    if (showFocus_ == Value) return;
    showFocus_ = Value;
    skinData_->Invalidate();
}

// ---- Close buttons -------------------------------------------------------------------------------

void TsPageControl::SetShowCloseBtns(bool Value) {
    if (showCloseBtns_ == Value) return;
    showCloseBtns_ = Value;
    // The repaint below needs index and size: PaintButton draws nothing while CloseBtnIndex is
    // negative or a dimension is zero.
    if (skinData_->Skinned() && Value) UpdateBtnData();
    ArrangeButtons();
    if (skinData_->Skinned() && HandleAllocated()) {
        skinData_->BackgroundStale = true;
        win::RedrawWindow(Handle(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW);
    }
}

void TsPageControl::SetCloseBtnSkin(const std::string& Value) {
    if (closeBtnSkin_ == Value) return;
    closeBtnSkin_ = Value;
    skinData_->Invalidate();
}

// CloseBtnIndex has two meanings: a section index when CloseBtnSkin is set, otherwise the index of
// a glyph in the skin's masks. PaintButton makes the same test on closeBtnSkin_ to choose the
// array, so the two must stay in step. -1 means that no button is painted.
void TsPageControl::UpdateBtnData() {
    TsSkinArrays* m = SkinOf(skinData_->GetSkinManager());
    if (m == nullptr) return;
    if (!closeBtnSkin_.empty()) {
        CloseBtnIndex = m->GetSkinIndex(closeBtnSkin_);
        if (!m->IsValidSkinIndex(CloseBtnIndex)) {
            // A section name that the skin does not know gives no button at all; the skin's own
            // glyphs are not tried in its place.
            CloseBtnIndex = -1;
            return;
        }
        CloseBtnWidth = CloseBtnHeight = kSkinnedButtonSize;
        return;
    }
    CloseBtnIndex = m->GetMaskIndex("GLOBALINFO", "SICONCLOSE");
    // The second glyph is tried when the skin lacks the first; with neither, the index becomes -1
    // below.
    if (!m->IsValidImgIndex(CloseBtnIndex)) CloseBtnIndex = m->GetMaskIndex("GLOBALINFO", "BICONCLOSE");
    if (!m->IsValidImgIndex(CloseBtnIndex)) {
        CloseBtnIndex = -1;
        return;
    }
    const TsMaskData& md = *m->MaskAt(CloseBtnIndex);
    CloseBtnWidth = WidthOfImage(md);
    CloseBtnHeight = HeightOfImage(md);
}

// Places the button one pixel in from the right and top edges of the tab. A tab of (10, 2, 90, 24)
// with a button of 15 by 15 gives (74, 3, 89, 18).
win::RECT TsPageControl::ButtonRectOf(const win::RECT& R) const {
    return win::RECT{R.right - CloseBtnWidth - 1, R.top + 1, R.right - 1, R.top + CloseBtnHeight + 1};
}

// Takes a tab index. Without a skin the result is empty, so no hit test succeeds; the child
// buttons handle their own mouse input then.
win::RECT TsPageControl::BtnRect(int TabIndex) {
    if (!skinData_->Skinned()) return win::RECT{0, 0, 0, 0};
    const bool active = ActivePage() != nullptr && ActivePage()->TabIndex() == TabIndex;
    return ButtonRectOf(SkinTabRect(TabIndex, active));
}

// R is the tab's place on DC, and CI.X, CI.Y are the same tab corner inside CI.Bmp. The button is
// put together on a copy of that background and then copied to DC in one step. State is 0 at rest,
// 1 under the pointer and 2 when pressed.
void TsPageControl::PaintButton(win::HDC DC, const win::RECT& R, int State, const TCacheInfo& CI) {
    TsSkinManager* m = skinData_->GetSkinManager();
    TsSkinArrays* skin = SkinOf(m);
    if (CloseBtnIndex < 0 || m == nullptr || DC == nullptr || CloseBtnWidth <= 0 || CloseBtnHeight <= 0)
        return;
    const win::RECT B = ButtonRectOf(R);
    std::unique_ptr<fw::TBitmap> bmp = CreateBmp32(CloseBtnWidth, CloseBtnHeight);
    // The button's place inside CI.Bmp. For a tab from 10 to 90 and a button 15 wide, the
    // control's cache (CI.X = 10) gives 74, and a bitmap of the tab alone (CI.X = 0) gives 64.
    const int bx = (R.right - R.left) + CI.X - CloseBtnWidth - 1, by = CI.Y + 1;
    if (CI.Bmp != nullptr)
        win::BitBlt(bmp->Canvas()->Handle(), 0, 0, CloseBtnWidth, CloseBtnHeight, CI.Bmp->Canvas()->Handle(),
                    bx, by, win::SRCCOPY);
    if (!closeBtnSkin_.empty()) {
        if (!skin->IsValidSkinIndex(CloseBtnIndex)) return;
        PaintItem(CloseBtnIndex, closeBtnSkin_, MakeCacheInfo(CI.Bmp, bx, by), true, State,
                  win::RECT{0, 0, CloseBtnWidth, CloseBtnHeight}, win::POINT{0, 0}, bmp.get(), m);
        fw::TCanvas* c = bmp->Canvas();
        c->Font()->Assign(Font());
        c->Font()->SetStyle(fw::TFontStyles{fw::fsBold});
        c->Font()->SetColor(fw::clRed);
        c->Brush()->SetStyle(fw::bsClear);
        const win::SIZE ext = c->TextExtent("X");
        // The pressed X moves one pixel right and down. Text of 7 by 13 starts at (4, 1) at rest
        // and at (5, 2) when pressed.
        const int shift = State == 2 ? 1 : 0;
        c->TextOut((kSkinnedButtonSize - ext.cx) / 2 + shift, (kSkinnedButtonSize - ext.cy) / 2 + shift, "X");
    } else {
        if (!skin->IsValidImgIndex(CloseBtnIndex)) return;
        DrawSkinGlyph(bmp.get(), win::POINT{0, 0}, State, 1, *skin->MaskAt(CloseBtnIndex),
                      MakeCacheInfo(CI.Bmp, bx, by));
    }
    win::BitBlt(DC, B.left, B.top, CloseBtnWidth, CloseBtnHeight, bmp->Canvas()->Handle(), 0, 0,
                win::SRCCOPY);
}

void TsPageControl::PaintButtons(win::HDC DC) {
    if (!showCloseBtns_ || skinData_->CacheBitmap == nullptr) return;
    for (int i = 0; i < PageCount(); ++i) {
        fw::TTabSheet* page = Pages(i);
        if (!page->TabVisible() || !UsesCloseBtn(i)) continue;
        const bool active = page == ActivePage();
        const win::RECT R = SkinTabRect(page->TabIndex(), active);
        // The cache has the control's coordinates, so the tab's corner on the screen is also its
        // corner in the background bitmap.
        PaintButton(DC, R, active ? 2 : 0, MakeCacheInfo(skinData_->CacheBitmap.get(), R.left, R.top));
    }
}

// Repaints one close button without repainting its tab on the screen. The tab is drawn in TabState
// into a bitmap that serves as the button's background, and just the button's rectangle is copied
// to the window.
void TsPageControl::PaintButtonEx(int PageIndex, int BtnState, int TabState) {
    if (PageIndex < 0 || PageIndex >= PageCount() || !showCloseBtns_ || !UsesCloseBtn(PageIndex) ||
        !HandleAllocated() || !Pages(PageIndex)->TabVisible())
        return;
    fw::TTabSheet* page = Pages(PageIndex);
    const win::RECT R = SkinTabRect(page->TabIndex(), page == ActivePage());
    const int w = R.right - R.left, h = R.bottom - R.top;
    if (w <= 0 || h <= 0) return;
    std::unique_ptr<fw::TBitmap> bmp = CreateBmp32(w, h);
    DrawSkinTab(PageIndex, TabState, bmp.get(), win::POINT{-R.left, -R.top});
    // Of an unselected tab the lowest five rows come from the cache instead of the fresh drawing:
    // with h = 22 these are rows 17 to 21.
    if (TabState != kTabSelected && skinData_->CacheBitmap != nullptr)
        win::BitBlt(bmp->Canvas()->Handle(), 0, h - 5, w, 5, skinData_->CacheBitmap->Canvas()->Handle(),
                    R.left, R.bottom - 5, win::SRCCOPY);
    win::HDC dc = win::GetDC(Handle());
    if (dc == nullptr) return;
    PaintButton(dc, R, BtnState, MakeCacheInfo(bmp.get(), 0, 0));
    win::ReleaseDC(Handle(), dc);
}

// Manages the child buttons of an unskinned control. With a skin, or with ShowCloseBtns off, the
// existing ones are freed. It does nothing during loading, and Loaded calls it once that is over.
void TsPageControl::ArrangeButtons() {
    if (HasState(fw::csLoading) || HasState(fw::csDestroying)) return;
    const bool drop = !showCloseBtns_ || skinData_->Skinned();
    for (int i = 0; i < PageCount(); ++i) {
        fw::TTabSheet* page = Pages(i);
        if (!page->Is<TsTabSheet>()) continue;
        auto* sheet = static_cast<TsTabSheet*>(page);
        if (drop) {
            fw::FreeAndNil(sheet->CloseButton);
            continue;
        }
        if (sheet->CloseButton != nullptr) sheet->CloseButton->SetVisible(page->TabVisible());
        if (!page->TabVisible() || !sheet->UseCloseBtn()) continue;
        const win::RECT R = TabRect(page->TabIndex());
        if (sheet->CloseButton == nullptr) {
            // Owned by the page control and not by the sheet, so the button outlives a sheet that
            // is freed during the button's own click.
            auto* b = new TsTabBtn(this);
            // Hidden until it has been placed over its tab; otherwise it could show at the
            // control's corner first.
            b->SetVisible(false);
            b->SetParent(this);
            b->OnClick = fw::TNotifyEvent(this, &TsPageControl::CloseClick);
            b->Page = sheet;
            b->SetBounds(0, 0, kSkinnedButtonSize, kSkinnedButtonSize);
            sheet->CloseButton = b;
        }
        TsTabBtn* b = sheet->CloseButton;
        // On a left strip the button goes to the left edge of the tab, elsewhere to the right. A
        // tab from 10 to 90 and a button 15 wide give 11 or 74.
        const int left = TabPosition() == fw::tpLeft ? R.left + 1 : R.right - b->Width() - 1;
        b->SetBounds(left, R.top + 1, b->Width(), b->Height());
        b->SetVisible(true);
    }
}

// An action other than mvaFree hides the tab and keeps the page. ReselectAtEnd decides one case:
// when the freed page was active and last, true selects the new last page, and false leaves that
// choice to the control.
void TsPageControl::ClosePage(TsTabSheet* Page, TmvCloseAction Action, bool ReselectAtEnd) {
    // Both values are read before the page may be deleted; after that, Page must not be used.
    const int index = ActiveIndex();
    const bool wasActive = Page == ActivePage();
    {
        // Holds back redrawing until the end of this block, so the steps between the old and the
        // new active page do not show.
        TRedrawSuspended quiet(this);
        if (Action == mvaFree) {
            // A page is a component of its owner (the form, usually): freed here, it leaves the
            // owner's list and the page control.
            delete Page;
        } else {
            Page->SetTabVisible(false);
            if (wasActive) SetActivePage(FindNextPage(Page, true, true));
        }
        // The active page stays unless it was the one closed: then the page now at its place
        // (the last one when it was the last) becomes active; the first page leaves the choice
        // to the control.
        if (wasActive && Action == mvaFree && index > 0) {
            // With three pages and index 2 freed, PageCount is 2 and next is min(2, 1) = 1. With
            // index 1 freed, next stays 1, which is the page that followed.
            const int next = std::min(index, PageCount() - 1);
            if (ReselectAtEnd || index < PageCount()) SetActivePageIndex(next);
        }
    }
    // Marks the cache but repaints nothing itself: both callers redraw the control after they
    // return from here.
    skinData_->BackgroundStale = true;
}

void TsPageControl::CloseClick(fw::TObject* Sender) {
    if (Sender == nullptr || !Sender->Is<TsTabBtn>()) return;
    auto* button = static_cast<TsTabBtn*>(Sender);
    TsTabSheet* page = button->Page;
    if (page == nullptr) return;
    bool canClose = true;
    TmvCloseAction action = mvaFree;
    OnCloseBtnClick(this, page->TabIndex(), canClose, action);
    // The handler may have freed the sheet. Its destructor then cleared button->Page, and the
    // local page pointer is no longer valid, so the button is asked and not the sheet.
    if (!canClose || button->Page == nullptr) return;
    ClosePage(page, action, false);
    button->SetVisible(false);
    ArrangeButtons();
    if (HandleAllocated())
        win::RedrawWindow(Handle(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW);
}

// ---- Messages ------------------------------------------------------------------------------------

void TsPageControl::FullRedraw(win::UINT Flags) {
    if (HandleAllocated()) win::RedrawWindow(Handle(), nullptr, nullptr, Flags);
}

// Gate for TrackingMessage: in the designer, or with an inactive manager, mouse and focus messages
// go past it.
bool TsPageControl::CanTrack() const {
    TsSkinLook* m = LookOf(skinData_->GetSkinManager());
    return skinData_->Skinned() && m != nullptr && m->Active() && !HasState(fw::csDesigning);
}

// HotTab is the page index of the unselected tab under the pointer, or -1. True means that the
// move is finished with; false passes it on to the rest of WndProc.
bool TsPageControl::WMMouseMove(fw::TMessage& Message) {
    if (DefaultManager != nullptr) LookOf(DefaultManager)->SetActiveControl(nullptr);
    const bool tracking = HotTrack() || Style() != fw::tsTabs;
    if (!tracking && !showCloseBtns_) return false;
    const win::POINT P = SignedPoint(Message.LParam);
    const int active = ActiveIndex();
    if (Inside(TabsRect(), P)) {
        const int T = GetTabUnderMouse(P);
        // Still on the same tab, so just the look of its close button can have changed. A pointer
        // in a gap of the strip has T and HotTab both -1 and is passed on.
        if (T == HotTab) {
            if (!showCloseBtns_ || HotTab < 0) return false;
            PaintButtonEx(HotTab, Inside(BtnRect(Pages(HotTab)->TabIndex()), P) ? 1 : 0, HotTrack() ? 1 : 0);
            return true;
        }
        // The tab being left goes back to normal before the new one is marked. Moving from page 1
        // to page 3 repaints tab 1, sets HotTab to 3 and then paints tab 3.
        if (HotTab >= 0 && HotTab < PageCount() && (HotTrack() || showCloseBtns_)) {
            if (tracking) RepaintTab(HotTab, kTabNormal);
            PaintButtonEx(HotTab, 0, 0);
        } else if (HotTab < 0 && showCloseBtns_ && active != T) {
            PaintButtonEx(active, 0, kTabSelected);
        }
        InheritedWndProc(Message);
        HotTab = T;
        if (T >= 0 && (HotTrack() || showCloseBtns_)) {
            if (T == active) {
                // The active tab is never kept as hot. T therefore differs from HotTab at the next
                // move too, and that move comes through here again to refresh the active tab's
                // button.
                HotTab = -1;
                if (showCloseBtns_) {
                    const bool over = Inside(BtnRect(Pages(active)->TabIndex()), P);
                    PaintButtonEx(active, over ? 1 : 0, kTabSelected);
                    if (over) return true;
                }
            } else if (tracking) {
                RepaintTab(T, HotTrack() ? kTabHot : kTabNormal);
            }
        }
        if (showCloseBtns_ && HotTab >= 0 && Inside(BtnRect(Pages(HotTab)->TabIndex()), P)) {
            PaintButtonEx(HotTab, 1, 1);
            PaintButtonEx(active, 0, kTabSelected);
        }
        return true;
    }
    // The pointer is over the control but off the strip. Besides dropping the hot look, this
    // forgets a button press, so a later release does not close a page.
    if (HotTab >= 0) {
        if (HotTab < PageCount()) {
            if (tracking) RepaintTab(HotTab, kTabNormal);
            PaintButtonEx(HotTab, 0, 0);
        }
        HotTab = -1;
        CloseBtnPressed = false;
    }
    return false;
}

// A close needs two messages: the press sets CloseBtnPressed, and a release over a close button
// then asks the event handler. True keeps the message from the inherited handling, so a click on
// the button does not also select the tab.
bool TsPageControl::CloseButtonMouse(fw::TMessage& Message) {
    if (!showCloseBtns_) return false;
    const win::POINT P = SignedPoint(Message.LParam);
    if (!Inside(TabsRect(), P)) return false;
    const bool down = Message.Msg != win::WM_LBUTTONUP;
    // Counts visible pages and so follows the tab index. With page 1 of three hidden, page 2 is
    // tested with tab index 1.
    int tab = 0;
    for (int i = 0; i < PageCount(); ++i) {
        fw::TTabSheet* page = Pages(i);
        if (!page->TabVisible()) continue;
        const bool active = page == ActivePage();
        const win::RECT R = SkinTabRect(tab++, active);
        if (!Inside(R, P)) continue;
        // On the tab but beside its button: the click goes on and selects the tab as usual.
        if (!UsesCloseBtn(i) || !Inside(ButtonRectOf(R), P)) return false;
        PaintButtonEx(i, down ? 2 : 1, active ? kTabSelected : (HotTrack() ? 1 : 0));
        if (down) {
            CloseBtnPressed = true;
            return true;
        }
        // A release on a button with no press before it closes nothing, but is still kept from the
        // control.
        if (!CloseBtnPressed) return true;
        bool canClose = true;
        TmvCloseAction action = mvaFree;
        OnCloseBtnClick(this, i, canClose, action);
        // The handler may have freed or moved the page already.
        if (canClose && i < PageCount() && Pages(i) == page && page->Is<TsTabSheet>()) {
            // HotTab is a page index, and the indexes behind the closed page are about to move
            // down, so it is reset before the page goes.
            HotTab = -1;
            ClosePage(static_cast<TsTabSheet*>(page), action, true);
            FullRedraw(kRedrawAll);
        }
        CloseBtnPressed = false;
        return true;
    }
    return false;
}

void TsPageControl::MouseLeave(fw::TMessage& Message) {
    InheritedWndProc(Message);
    const int active = ActiveIndex();
    if (HotTab >= 0 && HotTab < PageCount() && HotTab != active) {
        if (HotTrack()) RepaintTab(HotTab, kTabNormal);
        if (showCloseBtns_) {
            PaintButtonEx(HotTab, 0, 0);
            PaintButtonEx(active, 0, kTabSelected);
        }
    } else if (showCloseBtns_) {
        PaintButtonEx(active, 0, kTabSelected);
    }
    // Leaving the control cancels a started click: a release after coming back finds no press.
    CloseBtnPressed = false;
    HotTab = -1;
}

namespace {

// The program's OnChanging or OnChange freed the control (or its form) between the screen taken for
// the cross-fade and the fade: the screen and the fade's window go without it.
void DropAnimationImages() {
    ow.reset();
    ScreenImage.reset();
}

}  // namespace

// TCN_SELCHANGING comes before the page changes and TCN_SELCHANGE after it, so the old picture is
// taken at the first and faded out at the second. True means that the inherited handling has
// already run here and WndProc must not run it again.
bool TsPageControl::PageChangeNotify(fw::TMessage& Message) {
    if (Message.LParam == 0) return false;
    const win::UINT code = reinterpret_cast<win::NMHDR*>(Message.LParam)->code;
    if (code != win::TCN_SELCHANGING && code != win::TCN_SELCHANGE) return false;
    TsSkinOptions* m = OptionsOf(skinData_->GetSkinManager());
    TmvPageChange* anim =
        m != nullptr && m->AnimEffects() != nullptr ? m->AnimEffects()->PageChange.get() : nullptr;
    const bool animate = anim != nullptr && anim->Active && !HasState(fw::csDesigning);
    if (code == win::TCN_SELCHANGING) {
        // The screen under the control is kept for a cross-fade to the new page.
        if (animate) PrepareForAnimation(this);
        // The inherited call runs the program's handlers. When Survives reports false the object
        // is gone, so this branch touches no member and just drops the shared images.
        if (!fw::Survives(this, [&] { InheritedWndProc(Message); })) {
            DropAnimationImages();
            return true;
        }
        // A result of 1 refuses the change, and no TCN_SELCHANGE follows to run the fade. The
        // images prepared for it are dropped here, and drawing is switched on again.
        if (animate && (Message.Result == 1 || ScreenImage == nullptr)) {
            win::SendMessage(Handle(), win::WM_SETREDRAW, win::TRUE, 0);
            ow.reset();
            ScreenImage.reset();
            win::SendMessage(Handle(), win::WM_MOUSEMOVE, 0, 0);
        }
        return true;
    }
    if (!fw::Survives(this, [&] { InheritedWndProc(Message); })) {
        DropAnimationImages();
        return true;
    }
    if (animate && ScreenImage != nullptr) {
        AnimShowControl(this, anim->Time, 255, anim->Mode);
        // The animation painted the control into its own images: the cache is built afresh.
        skinData_->BackgroundStale = true;
        FullRedraw(kRedrawAll);
        if (ActivePage() != nullptr && ActivePage()->HandleAllocated())
            win::RedrawWindow(ActivePage()->Handle(), nullptr, nullptr,
                              win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN);
    }
    return true;
}

bool TsPageControl::HintShow(fw::TMessage& Message) {
    if (Message.LParam == 0 || !HandleAllocated()) return false;
    auto* info = reinterpret_cast<fw::THintInfo*>(Message.LParam);
    win::POINT p = info->CursorPos;
    win::ScreenToClient(Handle(), &p);
    const int page = GetTabUnderMouse(p);
    // Outside the tabs the message goes on, and the control's own hint is handled as usual.
    if (page < 0) return false;
    // The hint starts half a cursor size right of and below the pointer: with a cursor of 32 by 32
    // that is 16 pixels each way.
    info->HintPos = win::POINT{info->CursorPos.x + win::GetSystemMetrics(win::SM_CXCURSOR) / 2,
                               info->CursorPos.y + win::GetSystemMetrics(win::SM_CYCURSOR) / 2};
    info->HintStr = Pages(page)->Hint();
    Message.Result = 0;
    return true;
}

bool TsPageControl::SkinCommand(fw::TMessage& Message) {
    TsCommonData* data = skinData_.get();
    // Skin changes that are not this control's own skip the handling below and go to
    // CommonMessage.
    const bool own = IsOwnSkinChange(Message, data);
    switch (SkinCommandOfMessage(Message)) {
        case SKC_NEWSKIN:
            if (!own) break;
            MorvantBroadCast(this, Message);
            CommonWndProc(Message, data);
            // The indexes belong to one particular skin, so they are looked up again once
            // CommonWndProc has processed the change. Kept from the old skin, they could point at
            // other entries.
            UpdateBtnData();
            ArrangeButtons();
            CheckUpDown();
            data->BackgroundStale = true;
            FullRedraw(kRedrawAll);
            return true;
        case SKC_REMOVESKIN:
            if (!own) break;
            {
                CommonWndProc(Message, data);
                // Noted before CheckUpDown, which releases the handler of an unskinned control. If
                // there was one, the window is recreated so that the arrows come back plain;
                // otherwise a redraw is enough.
                const bool hadArrows = spinHandler_ != nullptr;
                CheckUpDown();
                ArrangeButtons();
                if (hadArrows && HandleAllocated())
                    RecreateWnd();
                else
                    FullRedraw(kRedrawAll);
                MorvantBroadCast(this, Message);
            }
            return false;
        case SKC_REFRESH:
            if (!own) break;
            CommonWndProc(Message, data);
            data->BackgroundStale = true;
            if (Visible()) FullRedraw(win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME);
            if (ActivePage() != nullptr) AddToAdapter(ActivePage());
            CheckUpDown();
            ArrangeButtons();
            // The arrows are a window of their own and are told separately about the refresh.
            if (spinHandler_ != nullptr)
                win::SendMessage(spinHandler_->WndHandle, Message.Msg, Message.WParam, Message.LParam);
            MorvantBroadCast(this, Message);
            return true;
        case SKC_GETUPDATING:
            Message.Result = data->UpdatingFlag ? 1 : 0;
            return true;
        case SKC_PREPARECACHE:
            return false;
        case SKC_SKINSTATE:
            if (Message.LParam == 1) {
                // The controls on the active page get the command directly, without going through
                // the sheet. Nothing is passed on while the parent has no window.
                if (Parent() != nullptr && Parent()->HandleAllocated()) {
                    UpdateSkinState(data, false);
                    if (fw::TTabSheet* p = ActivePage())
                        for (int i = 0; i < p->ControlCount(); ++i)
                            p->Controls(i)->Perform(Message.Msg, Message.WParam, 1);
                }
            } else {
                Message.Result = data->StateFlags;
            }
            return true;
        default:
            if (AnswerPlainSkinCommand(Message, data)) return true;
            break;
    }
    return CommonMessage(Message, data);
}

void TsPageControl::CMDockClient(fw::TMessage& Message) {
    Message.Result = 0;
    auto* object = reinterpret_cast<fw::TDragDockObject*>(Message.WParam);
    fw::TControl* client = object != nullptr ? object->Control() : nullptr;
    if (client == nullptr) return;
    for (int i = 0; i < PageCount(); ++i)
        if (client->Parent() == Pages(i)) {
            Pages(i)->SetPageIndex(PageCount() - 1);
            return;
        }
    // NewDockSheet is set just for the duration of the Dock call below, where DoAddDockClient
    // reads it. The guard clears it on each way out, an exception included.
    const auto clear = fw::OnScopeExit([this] { NewDockSheet = nullptr; });
    // Held here until the client is docked on it (a dock that fails frees it), then left to its owner.
    auto held = std::make_unique<TsTabSheet>(this);
    TsTabSheet* sheet = held.get();
    // Must be set before client->Dock: DoAddDockClient puts the client on this sheet.
    NewDockSheet = sheet;
    if (client->Is<fw::TCustomForm>()) sheet->SetText(client->GetText());
    sheet->SetPageControl(this);
    client->Dock(this, client->BoundsRect());
    held.release();
    sheet->SetTabVisible(client->Visible());
    if (client->Visible()) SetActivePage(sheet);
    client->SetAlign(fw::alClient);
}

// Outside CMDockClient NewDockSheet is null, and the client keeps the parent it has.
void TsPageControl::DoAddDockClient(fw::TControl* Client, const win::RECT&) {
    if (NewDockSheet != nullptr) Client->SetParent(NewDockSheet);
}

void TsPageControl::DoRemoveDockClient(fw::TControl* Client) {
    // Taken and cleared in one go, so the page remembered by CMUndockClient is used once at most.
    // It is kept if the client is still on it or the control is being destroyed.
    TsTabSheet* page = undockingPage_;
    undockingPage_ = nullptr;
    if (page == nullptr || HasState(fw::csDestroying) || Client->Parent() == page) return;
    // Another page is selected while this one still exists, so the active page is not the one
    // being deleted.
    if (page == ActivePage()) SelectNextPage(true);
    // The dock sheet was left to the page control, its owner: freed here, it leaves the owner's list.
    delete page;
}

void TsPageControl::CMUndockClient(fw::TMessage& Message) {
    // The page the client leaves goes once the client is out of it.
    auto* client = reinterpret_cast<fw::TControl*>(Message.LParam);
    undockingPage_ = nullptr;
    // A page that is not a TsTabSheet is not remembered, and so is not freed when its client
    // leaves.
    for (int i = 0; client != nullptr && i < PageCount(); ++i)
        if (client->Parent() == Pages(i) && Pages(i)->Is<TsTabSheet>())
            undockingPage_ = static_cast<TsTabSheet*>(Pages(i));
    Message.Result = 0;
}

void TsPageControl::FocusChange(fw::TMessage& Message) {
    TsCommonData* data = skinData_.get();
    const bool stale = data->BackgroundStale;
    InheritedWndProc(Message);
    // A change of focus affects just the active tab, which is not in the cache. The flag is put
    // back, so the inherited handling cannot force a rebuild.
    data->BackgroundStale = stale;
    if (Message.Msg == win::WM_KILLFOCUS && ActiveIndex() >= 0 && HandleAllocated()) {
        win::HDC dc = win::GetDC(Handle());
        // Drawn at once instead of waiting for a paint, so that the focus frame goes when the
        // focus does.
        DrawSkinTab(ActiveIndex(), kTabSelected, dc);
        win::ReleaseDC(Handle(), dc);
    }
}

bool TsPageControl::TrackingMessage(fw::TMessage& Message) {
    switch (Message.Msg) {
        case win::WM_SETFOCUS:
        case win::WM_KILLFOCUS:
            FocusChange(Message);
            return true;
        case win::TCM_INSERTITEMA:
            // The new tab is not in the cached strip yet; false lets the control insert it.
            skinData_->BackgroundStale = true;
            return false;
        case win::WM_MOUSEMOVE:
            return WMMouseMove(Message);
        case win::WM_LBUTTONDOWN:
        case win::WM_LBUTTONDBLCLK:
        case win::WM_LBUTTONUP:
            return CloseButtonMouse(Message);
        case win::WM_MOUSELEAVE:
        case fw::CM_MOUSELEAVE:
            if (!HotTrack() && !showCloseBtns_) return false;
            MouseLeave(Message);
            return true;
        default:
            return false;
    }
}

// A DC passed in WParam is painted on in preference to the one from BeginPaint. The pair of
// BeginPaint and EndPaint runs in both cases and also during an animation, when nothing is drawn:
// without it the region would stay invalid and WM_PAINT would come again.
bool TsPageControl::WMPaint(fw::TMessage& Message) {
    if (!Visible() && !HasState(fw::csDesigning)) return false;
    CheckUpDown();
    win::PAINTSTRUCT ps{};
    win::HDC dc = win::BeginPaint(Handle(), &ps);
    if (!CoreState().InAnimationProcess)
        MvPaint(Message.WParam != 0 ? reinterpret_cast<win::HDC>(Message.WParam) : dc);
    win::EndPaint(Handle(), &ps);
    Message.Result = 0;
    return true;
}

void TsPageControl::WMPrint(fw::TMessage& Message) {
    CheckUpDown();
    ArrangeButtons();
    // MvPaint returns without drawing while an update is marked, and a print request has to draw
    // now.
    skinData_->SetUpdating(false);
    MvPaint(reinterpret_cast<win::HDC>(Message.WParam));
    if (spinHandler_ == nullptr || !win::IsWindowVisible(spinHandler_->WndHandle)) return;
    // The scroll arrows are a window of their own: printed in their place.
    auto dc = reinterpret_cast<win::HDC>(Message.WParam);
    win::POINT old{};
    const win::RECT b = spinHandler_->WndBounds;
    win::RECT mine{};
    win::GetWindowRect(Handle(), &mine);
    // Both rectangles are in screen coordinates, so their difference is the arrows' place in the
    // control: arrows at x = 260 in a control at x = 100 give an origin of 160. The previous
    // origin is put back after the arrows have painted.
    win::SetViewportOrgEx(dc, b.left - mine.left, b.top - mine.top, &old);
    win::SendMessage(spinHandler_->WndHandle, win::WM_PAINT, Message.WParam, Message.LParam);
    win::SetViewportOrgEx(dc, old.x, old.y, nullptr);
}

// Runs before the inherited handling of TCM_SETCURSEL; AfterInherited asks for the redraw once the
// selection has changed. The hot tab is dropped because the new active tab must not also count as
// hot.
void TsPageControl::SelectionChanging() {
    if (fw::TTabSheet* p = ActivePage())
        for (int i = 0; i < p->ControlCount(); ++i)
            p->Controls(i)->Perform(SM_MORVANTCMD, SKC_SKINSTATE << 16, 1);
    skinData_->BackgroundStale = true;
    HotTab = -1;
}

void TsPageControl::ControlListChange(fw::TMessage& Message) {
    const int before = PageCount();
    InheritedWndProc(Message);
    // The message also comes for children that are not pages. Those leave the count unchanged, and
    // arrows and buttons stay as they are.
    if (PageCount() != before) {
        CheckUpDown();
        ArrangeButtons();
    }
}

// True ends the message here; false passes it to the inherited handling and then to
// AfterInherited. The WM_STYLECHANGED and scroll cases use that to mark the cache first and still
// let the control react.
bool TsPageControl::SkinnedMessage(fw::TMessage& Message) {
    TsCommonData* data = skinData_.get();
    if (CommonWndProc(Message, data)) return true;
    switch (Message.Msg) {
        case win::WM_PAINT:
            return WMPaint(Message);
        case win::WM_ERASEBKGND:
            // Erasing draws just for a control flagged as having no cache of its own. Otherwise
            // the background is reported as done and WM_PAINT covers it, which avoids flicker.
            if (!CoreState().InAnimationProcess && (data->StateFlags & ssNoOwnCache) != 0)
                MvPaint(reinterpret_cast<win::HDC>(Message.WParam));
            Message.Result = 1;
            return true;
        case win::WM_NCPAINT:
            if (CoreState().InAnimationProcess) return true;
            if (spinHandler_ != nullptr) win::InvalidateRect(spinHandler_->WndHandle, nullptr, win::FALSE);
            Message.Result = 0;
            return false;
        case win::WM_HSCROLL:
        case win::WM_STYLECHANGING:
        case win::WM_STYLECHANGED:
            if (!HasState(fw::csLoading)) {
                data->BackgroundStale = true;
                FullRedraw(win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME);
            }
            return false;
        case win::WM_PRINT:
            WMPrint(Message);
            return true;
        case win::TCM_SETCURSEL:
            SelectionChanging();
            return false;
        case fw::CM_ENABLEDCHANGED:
            data->BackgroundStale = true;
            win::InvalidateRect(Handle(), nullptr, win::FALSE);
            return false;
        case fw::CM_CONTROLLISTCHANGE:
            ControlListChange(Message);
            return true;
        default:
            return false;
    }
}

// Holds the steps that need the control's new state, such as its new size or selection. It is not
// reached when an earlier handler took the message or the control was freed.
void TsPageControl::AfterInherited(fw::TMessage& Message) {
    TsCommonData* data = skinData_.get();
    if (!data->Skinned()) {
        // The child buttons do not move with their tabs by themselves, so they are placed again
        // when the control moves, resizes or is invalidated.
        if (Message.Msg == win::WM_WINDOWPOSCHANGING || Message.Msg == fw::CM_INVALIDATE) ArrangeButtons();
        return;
    }
    switch (Message.Msg) {
        case win::WM_SIZE:
            if (!HasState(fw::csLoading)) {
                CheckUpDown();
                ArrangeButtons();
            }
            break;
        case win::WM_LBUTTONDOWN:
            if (Style() != fw::tsTabs && HotTab >= 0) RepaintTab(HotTab, kTabHot);
            break;
        case win::TCM_DELETEITEM:
            if (!data->GetUpdating()) data->BackgroundStale = true;
            break;
        case win::TCM_SETCURSEL:
        case fw::CM_DIALOGCHAR:
            // The selection is now the new one: the cache is marked, a redraw is queued, and then
            // the controls are told that their parent has changed.
            data->BackgroundStale = true;
            FullRedraw(win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME);
            SetParentUpdated(this);
            break;
        case win::WM_HSCROLL:
            CheckUpDown();
            break;
        default:
            break;
    }
}

// The order matters. Docking and skin commands work with or without a skin; tracking comes before
// painting so that it can take mouse and focus messages first; what nobody takes reaches the
// inherited control.
void TsPageControl::WndProc(fw::TMessage& Message) {
    if (Message.Msg == fw::CM_DOCKCLIENT) {
        CMDockClient(Message);
        return;
    }
    if (Message.Msg == fw::CM_UNDOCKCLIENT) {
        CMUndockClient(Message);
        return;
    }
    if (Message.Msg == SM_MORVANTCMD && SkinCommand(Message)) return;
    // Read after SkinCommand, which may have changed the skin state: SKC_REMOVESKIN is not
    // finished there and goes on from here.
    const bool skinned = skinData_->Skinned();
    if (skinned && CanTrack() && TrackingMessage(Message)) return;
    if (Message.Msg == fw::CM_HINTSHOW && HintShow(Message)) return;
    if (Message.Msg == fw::CN_NOTIFY && skinned && PageChangeNotify(Message)) return;
    if (skinned && SkinnedMessage(Message)) return;
    // The change that the inherited handling reports may free the control.
    if (!fw::Survives(this, [&] { InheritedWndProc(Message); })) return;
    AfterInherited(Message);
}

void TsPageControl::Publish(fw::TPublisher<TsPageControl>& p) {
    p.Object<TsCommonData>("SkinData", &TsPageControl::SkinData);
    p.Bool("ShowCloseBtns", &TsPageControl::ShowCloseBtns, &TsPageControl::SetShowCloseBtns).SetDefault(0);
    p.Str("CloseBtnSkin", &TsPageControl::CloseBtnSkin, &TsPageControl::SetCloseBtnSkin);
    p.Bool("ShowFocus", &TsPageControl::ShowFocus, &TsPageControl::SetShowFocus).SetDefault(1);
    // The handler gets the bool as true and the action as mvaFree. If it changes neither, the page
    // is freed; setting the bool to false keeps it.
    p.Event<void(fw::TComponent*, int, bool&, TmvCloseAction&)>(
        "OnCloseBtnClick", &TsPageControl::OnCloseBtnClick, &TsPageControl::OnCloseBtnClick);
}

// Does nothing for null, for the first page, or for a sheet whose page index is negative.
void DeletePage(TsTabSheet* Page) {
    if (Page == nullptr || Page->PageIndex() <= 0) return;
    // The page first moves one place towards the front: with pages A, B, C, deleting C gives A, C,
    // B before C goes.
    Page->SetPageIndex(Page->PageIndex() - 1);
    // A component of its owner: freed here, it leaves the owner's list and the page control.
    delete Page;
}

}  // namespace skin
