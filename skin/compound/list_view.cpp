/*
 * Draws a list view and its column header from the skin. WndProc leads each message through the
 * skin commands, then the cases handled only while skinned, then the framework's handling, and at
 * last the follow-up work on scroll bars and header. Items are painted through the framework's
 * advanced custom-draw events, which InitControl takes over while keeping the user's handlers. The
 * header is a separate child window, so its window procedure is replaced and PaintHeader draws it
 * column by column. PrintTarget decides whether header painting goes to a print DC or to the
 * window, and updating_ holds back work while the skin data is updating.
 */
#include "skin/compound/list_view.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/graphics/colors.h"
#include "framework/rtl/free_watch.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/messages.h"
#include "platform/controls/header.h"
#include "platform/controls/listview.h"
#include "platform/gdi/gdi.h"
#include "skin/controls/skinned_control.h"
#include "skin/controls/skinned_edit.h"
#include "skin/core/colour_maths.h"
#include "skin/core/messages.h"
#include "skin/core/skin_look.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/forms_state.h"
#include "skin/forms/sb_utils.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/cache_paint.h"
#include "skin/graphics/check_glyphs.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/mask_paint.h"
#include "skin/graphics/text_paint.h"
#include "skin/windows/scroll_refresh.h"

namespace skin {

namespace {

constexpr const char* kHeaderClass = "SysHeader32";
// DT_NOPREFIX makes an ampersand in an item's text show as itself instead of underlining the next
// letter.
constexpr win::UINT kBaseFlags =
    win::DT_NOPREFIX | win::DT_NOCLIP | win::DT_EXPANDTABS | win::DT_SINGLELINE | win::DT_VCENTER;

// Inverted rectangles count as empty too, so callers may create bitmaps from any rectangle that
// passes.
bool IsEmpty(const win::RECT& R) {
    return R.right <= R.left || R.bottom <= R.top;
}

void RedrawList(win::HWND Wnd, win::UINT Flags) {
    if (Wnd != nullptr) win::RedrawWindow(Wnd, nullptr, nullptr, Flags);
}

// Restores a value when the scope ends.
template <class T>
class TRestore {
public:
    explicit TRestore(T& Slot) : slot_(Slot), saved_(Slot) {}
    ~TRestore() { slot_ = saved_; }
    // Copying is barred because a second guard on the same slot would write the saved value back
    // again, at a later and wrong moment.
    TRestore(const TRestore&) = delete;
    TRestore& operator=(const TRestore&) = delete;

private:
    T& slot_;
    T saved_;
};

}  // namespace

// Only TsListView is registered, so form descriptions name that class and not TsCustomListView.
void RegisterListView() {
    fw::RegisterClasses<TsListView>();
}

// ---- Construction -----------------------------------------------------------------------------------------

TsCustomListView::TsCustomListView(fw::TComponent* AOwner)
    : fw::TCustomListView(AOwner), skinData_(std::make_unique<TsCommonData>(this, true)) {
    skinData_->CtrlCode = 10;
    // Marks the cached background as not yet painted, so the first custom draw calls PrepareCache.
    skinData_->BackgroundStale = true;
    // No wait of its own (its scroll bars end it, under the list): the header, a window of its own,
    // is painted again each time.
    skinData_->ParentUpdated = {.Wait = TParentUpdatedAnswer::pwNever, .Step = [this] {
                                    // Without a print target ColumnSkinPaint draws into the
                                    // header's window, which is what a change of the parent calls
                                    // for.
                                    skinData_->PrintTarget = nullptr;
                                    PaintHeader();
                                }};
    boundLabel_ = std::make_unique<TsBoundLabel>(this, skinData_.get());
    headerProcInstance_ = win::MakeWndProc([this](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
        // ReleaseHeader clears headerHandle_ but keeps oldHeaderProc_, so messages that still
        // arrive for a released header skip HeaderWndProc and go to the header's former procedure.
        if (h != headerHandle_) return win::CallWindowProc(oldHeaderProc_, h, m, w, l);
        fw::TMessage msg{m, w, l, 0};
        HeaderWndProc(msg);
        return msg.Result;
    });
    skinData_->Loaded();
}

// The header gets its own procedure back before ours is retired. The bound label was built on
// skinData_, so it goes while skinData_ still exists. InitControl(false) then puts the user's draw
// handlers back in place of the list's own, outside the designer.
TsCustomListView::~TsCustomListView() {
    FreeHandler();
    SetSmallImages(nullptr);
    SetLargeImages(nullptr);
    ReleaseHeader();
    // Anything still holding the procedure goes straight on to the header's own.
    win::RetireWndProc(headerProcInstance_, oldHeaderProc_);
    boundLabel_.reset();
    InitControl(false);
}

// May be called repeatedly: the pointer is cleared after the handler is destroyed, so removing the
// skin and then destroying the list frees it once, and ScrollPos falls back to 0.
void TsCustomListView::FreeHandler() {
    if (scrollHandler_ == nullptr) return;
    TmvMainWnd::DestroyHandler(scrollHandler_);
    scrollHandler_ = nullptr;
}

// The flag is up only while the inherited loading runs. An SKC_REFRESH that arrives in that time
// still reaches the skin data, but colours and scroll handler are left for later.
void TsCustomListView::Loaded() {
    awaitingLoaded_ = true;
    fw::TCustomListView::Loaded();
    awaitingLoaded_ = false;
}

// Runs each time the window is made, also when it is made again, so everything tied to the handle
// is set up here: the skin data, the colours, the header's procedure and the draw events.
void TsCustomListView::CreateWnd() {
    fw::TCustomListView::CreateWnd();
    try {
        skinData_->Loaded();
    } catch (...) {
        // An error while the skin data loads is reported and not passed on, so the window is still
        // completed and the header still taken.
        if (fw::Application != nullptr) fw::Application->HandleException(this);
    }
    if (skinData_->Skinned()) ApplySkinColors();
    // The header child of the new window (its creation notice may have come before this object
    // saw its messages).
    if (headerHandle_ == nullptr) {
        auto header = reinterpret_cast<win::HWND>(win::SendMessage(Handle(), win::LVM_GETHEADER, 0, 0));
        if (header != nullptr) TakeHeader(header);
    }
    InitControl(true);
}

// Takes background and text colour from the skin section of this list. A colour or font marked as
// custom stays as the user set it, and without a valid section nothing changes.
void TsCustomListView::ApplySkinColors() {
    TsSkinArrays* m = SkinOf(skinData_->GetSkinManager());
    if (m == nullptr || !m->IsValidSkinIndex(skinData_->SectionIndex)) return;
    const TsGeneralData& s = *m->SectionAt(skinData_->SectionIndex);
    if (!skinData_->CustomColor()) SetColor(static_cast<fw::TColor>(s.Color));
    if (!skinData_->CustomFont()) Font()->SetColor(static_cast<fw::TColor>(s.FontColor.Color));
}

// Icon view works with the large images, and every other view with the small ones.
fw::TCustomImageList* TsCustomListView::GetImageList() {
    return ViewStyle() == fw::vsIcon ? LargeImages() : SmallImages();
}

// Puts the list's own draw handlers in place of the user's, or gives the user's back. The designer
// is left alone. While installed, the saved handlers are called by NewAdvancedCustomDraw and
// NewAdvancedCustomDrawItem, and those calls then replace the skinned drawing.
void TsCustomListView::InitControl(bool AHandleEvents) {
    if ((ComponentState() & fw::csDesigning) != 0) return;
    const fw::TLVAdvancedCustomDrawEvent own(this, &TsCustomListView::NewAdvancedCustomDraw);
    const fw::TLVAdvancedCustomDrawItemEvent ownItem(this, &TsCustomListView::NewAdvancedCustomDrawItem);
    if (AHandleEvents) {
        // Safe to run repeatedly, as each SKC_REFRESH does. No handler clears the saved one, and a
        // foreign handler is saved when none is kept yet. If the list's own handler is already
        // installed, the saved one stays: saving the own handler would make NewAdvancedCustomDraw
        // call itself without end.
        if (!OnAdvancedCustomDraw)
            savedCustomDraw_ = nullptr;
        else if (!savedCustomDraw_ && !(OnAdvancedCustomDraw == own))
            savedCustomDraw_ = OnAdvancedCustomDraw;
        OnAdvancedCustomDraw = own;
        if (OnDrawItem) return;  // owner-drawn lists keep their item drawing
        if (!OnAdvancedCustomDrawItem)
            savedCustomDrawItem_ = nullptr;
        else if (!savedCustomDrawItem_ && !(OnAdvancedCustomDrawItem == ownItem))
            savedCustomDrawItem_ = OnAdvancedCustomDrawItem;
        OnAdvancedCustomDrawItem = ownItem;
    } else {
        // Only a handler of the list's own is taken back: a second removal must not wipe the
        // user's handler restored by the first.
        if (OnAdvancedCustomDraw == own) {
            OnAdvancedCustomDraw = savedCustomDraw_;
            savedCustomDraw_ = nullptr;
        }
        if (OnDrawItem) return;
        if (OnAdvancedCustomDrawItem == ownItem) {
            OnAdvancedCustomDrawItem = savedCustomDrawItem_;
            savedCustomDrawItem_ = nullptr;
        }
    }
}

// Paints the list's section into the cache bitmap on top of the parent's cache, at the list's
// place in the parent, so that see-through parts line up with what lies behind. Clearing
// BackgroundStale keeps later draws from painting it again until something marks it stale.
void TsCustomListView::PrepareCache() {
    InitCacheBmp(skinData_.get());
    PaintItem(skinData_.get(), GetParentCache(skinData_.get()), false, 0, win::RECT{0, 0, Width(), Height()},
              win::POINT{Left(), Top()}, skinData_->CacheBitmap.get(), false);
    skinData_->BackgroundStale = false;
}

// ---- Geometry ---------------------------------------------------------------------------------------------

win::RECT TsCustomListView::GetHeaderColumnRect(int Index) {
    // Index is a place in the shown order, not a column index. With HDS_FULLDRAG the order array
    // translates it: for the order {2, 0, 1}, Index 0 gives the rectangle of column 2. Without a
    // header, or when the header refuses the query, the result is an empty rectangle, which
    // PaintHeader skips.
    win::RECT R{};
    if (headerHandle_ == nullptr) return R;
    int item = Index;
    const int count = Columns()->Count();
    if ((win::GetWindowLong(headerHandle_, win::GWL_STYLE) & win::HDS_FULLDRAG) != 0 && count > 0 &&
        Index >= 0 && Index < count) {
        std::vector<int> order(static_cast<std::size_t>(count));
        if (win::SendMessage(headerHandle_, win::HDM_GETORDERARRAY, static_cast<win::WPARAM>(count),
                             reinterpret_cast<win::LPARAM>(order.data())) != 0)
            item = order[static_cast<std::size_t>(Index)];
    }
    if (win::SendMessage(headerHandle_, win::HDM_GETITEMRECT, static_cast<win::WPARAM>(item),
                         reinterpret_cast<win::LPARAM>(&R)) == 0)
        R = win::RECT{};
    return R;
}

// Adds up the widths of the columns before Col: with widths 100, 50 and 80, column 2 starts at 150
// and column 0 at 0. Horizontal scrolling is not in the result, so callers that paint in the
// window must subtract ScrollPos.
int TsCustomListView::ColumnLeft(int Col) {
    int sum = 0;
    for (int i = 0; i < Col; ++i)
        sum += static_cast<int>(
            win::SendMessage(Handle(), win::LVM_GETCOLUMNWIDTH, static_cast<win::WPARAM>(i), 0));
    return sum;
}

int TsCustomListView::AllColWidth() {
    int sum = 0;
    for (int i = 0; i < Columns()->Count(); ++i) {
        const auto w = static_cast<int>(
            win::SendMessage(Handle(), win::LVM_GETCOLUMNWIDTH, static_cast<win::WPARAM>(i), 0));
        // An answer beyond 999999 in magnitude is not taken as a width. The loop ends there, and
        // the result covers the columns before it.
        if (std::abs(w) > 999999) break;
        sum += w;
    }
    return sum;
}

// Ignores an index outside the list. Otherwise the item gets selection and focus, and a list with
// a window scrolls to it; the 0 in LParam asks for the whole item to be visible, not just a part.
// Other selected items are not cleared here.
void TsCustomListView::SelectItem(int Index) {
    if (Index < 0 || Index >= Items()->Count()) return;
    fw::TListItem* item = Items()->Item(Index);
    item->SetSelected(true);
    item->SetFocused(true);
    if (HandleAllocated())
        win::SendMessage(Handle(), win::LVM_ENSUREVISIBLE, static_cast<win::WPARAM>(Index), 0);
}

// Reads the position from the skinned horizontal bar, so without a scroll handler or that bar it
// is 0, even for a list that the system has scrolled.
int TsCustomListView::ScrollPos() const {
    return scrollHandler_ != nullptr && scrollHandler_->HorzBar != nullptr
               ? scrollHandler_->HorzBar->ScrollInfo.nPos
               : 0;
}

// ---- Window procedure -------------------------------------------------------------------------------------

bool TsCustomListView::SkinCommand(fw::TMessage& m) {
    // True tells WndProc that the command is finished and must not reach the framework. New,
    // removed and refreshed skins are acted on only when the message is meant for this list's
    // skin; for another one the result is false and the message travels on.
    if (m.Msg != SM_MORVANTCMD) return false;
    if (SkinCommandOf(m.WParam) == SKC_PARENTUPDATED) return skinData_->AnswerParentUpdated();
    const bool own = IsOwnSkinChange(m, skinData_.get());
    switch (SkinCommandOf(m.WParam)) {
        case SKC_NEWSKIN:
            if (!own) return false;
            CommonWndProc(m, skinData_.get());
            return true;
        case SKC_REMOVESKIN: {
            if (!own) return false;
            // Item updates are bracketed so that the changes of colour, font and scroll bars do
            // not each repaint the items. The full redraw comes at the end.
            Items()->BeginUpdate();
            CommonWndProc(m, skinData_.get());
            FreeHandler();
            if (!skinData_->CustomColor()) {
                SetColor(fw::clWindow);
                if (HandleAllocated()) {
                    // The list-view control keeps its own copies of the background colours and
                    // wants real RGB values, so the system colour is resolved first. Setting the
                    // text background as well avoids text standing on strips of the old skin
                    // colour.
                    const auto c = static_cast<win::LPARAM>(fw::ColorToRGB(fw::clWindow));
                    win::SendMessage(Handle(), win::LVM_SETBKCOLOR, 0, c);
                    win::SendMessage(Handle(), win::LVM_SETTEXTBKCOLOR, 0, c);
                }
            }
            if (!skinData_->CustomFont()) {
                Font()->SetColor(fw::clWindowText);
                if (HandleAllocated())
                    win::SendMessage(Handle(), win::LVM_SETTEXTCOLOR, 0,
                                     static_cast<win::LPARAM>(fw::ColorToRGB(fw::clWindowText)));
            }
            Items()->EndUpdate();
            // The draw events go back before the redraw below, so that redraw already runs through
            // the user's handlers or the control's own drawing.
            InitControl(false);
            if (HandleAllocated())
                RedrawList(Handle(), win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME);
            return true;
        }
        case SKC_REFRESH:
            if (!own) return false;
            Items()->BeginUpdate();
            // The draw events are installed before the skin data handles the refresh, so
            // repainting caused by it goes through the skinned drawing.
            InitControl(true);
            CommonWndProc(m, skinData_.get());
            // A list made in code is never loaded: it takes its scroll handler at once.
            if (skinData_->Skinned() && !awaitingLoaded_ && (ComponentState() & fw::csLoading) == 0) {
                ApplySkinColors();
                // The system's flat scroll bars are turned off before the skinned ones are
                // refreshed. The function pointer is tested because it may be null.
                if (Mv_UninitializeFlatSB != nullptr && HandleAllocated()) Mv_UninitializeFlatSB(Handle());
                RefreshEditScrolls(skinData_.get(), scrollHandler_);
                if (HandleAllocated())
                    RedrawList(Handle(), win::RDW_INVALIDATE | win::RDW_UPDATENOW | win::RDW_FRAME);
            }
            Items()->EndUpdate();
            return true;
        case SKC_ISSKINNED:
        case SKC_BEFORESCROLL:
            m.Result = 1;
            return true;
        case SKC_GETUPDATING:
            // The flag comes from the last background erase or custom draw, where it was taken
            // from the skin data.
            m.Result = updating_ ? 1 : 0;
            return true;
        case SKC_GETAPPLICATION:
            m.Result = reinterpret_cast<win::LRESULT>(fw::Application);
            return true;
        default:
            return false;
    }
}

void TsCustomListView::HorzThumbTrack(fw::TMessage& m) {
    // The position comes from LParam when that is not 0, else from the high word of WParam, which
    // holds 16 bits only. What counts is the distance from nLastSBPos, which is read here and not
    // changed.
    const int pos = m.LParam != 0 ? static_cast<int>(m.LParam)
                                  : static_cast<int>(win::HIWORD(static_cast<win::DWORD>(m.WParam)));
    int delta = pos - FormsState().nLastSBPos;
    // In list view the bar counts columns of items, so the distance is turned into pixels with the
    // width of the first item: from position 2 to 4 with items 120 wide gives 240.
    if (ViewStyle() == fw::vsList && Items()->Count() > 0) {
        const win::RECT b = Items()->Item(0)->DisplayRect(win::LVIR_BOUNDS);
        delta *= b.right - b.left;
    }
    win::SendMessage(Handle(), win::LVM_SCROLL, static_cast<win::WPARAM>(delta), 0);
    // The header is a window of its own and must be drawn again at the new horizontal offset.
    PaintHeader();
}

void TsCustomListView::VertScroll(fw::TMessage& m) {
    // Codes other than thumb tracking go to the inherited handling. Thumb tracking is worked out
    // here as a distance and sent as LVM_SCROLL.
    UpdateScrolls(scrollHandler_, true);
    if (win::LOWORD(static_cast<win::DWORD>(m.WParam)) != win::SB_THUMBTRACK) {
        // For a window's own scroll bar LParam is null. Clearing it keeps a position carried there
        // from being read as the handle of a scroll bar control.
        m.LParam = 0;
        fw::TCustomListView::WndProc(m);
        return;
    }
    const int pos = m.LParam != 0 ? static_cast<int>(m.LParam)
                                  : static_cast<int>(win::HIWORD(static_cast<win::DWORD>(m.WParam)));
    // Tracking repeats the message while the thumb rests, and an unchanged position needs no
    // scrolling or repainting.
    if (pos == FormsState().nLastSBPos) return;
    int delta = pos - FormsState().nLastSBPos;
    const bool report = ViewStyle() == fw::vsReport;
    // In report view the bar counts rows while LVM_SCROLL wants pixels: three rows of 17 pixels
    // become 51. In the other views the distance is used as it is.
    if (report && Items()->Count() > 0) {
        const win::RECT b = Items()->Item(0)->DisplayRect(win::LVIR_BOUNDS);
        delta *= b.bottom - b.top;
    }
    // Redrawing is off while the list scrolls, so the steps in between do not show. It must be
    // turned on again on the way out, or the list would stop painting.
    win::SendMessage(Handle(), win::WM_SETREDRAW, 0, 0);
    if (report) win::InvalidateRect(Handle(), nullptr, win::TRUE);
    win::SendMessage(Handle(), win::LVM_SCROLL, 0, static_cast<win::LPARAM>(delta));
    RedrawList(Handle(), win::RDW_INVALIDATE);
    win::SendMessage(Handle(), win::WM_SETREDRAW, 1, 0);
}

void TsCustomListView::PrintHeader(fw::TMessage& m) {
    // Adds the skinned header to a WM_PRINT that the list itself has already answered. Only report
    // view has a header to print, and the edge width and scroll bars come from the scroll handler,
    // so without one nothing is added.
    if (ViewStyle() != fw::vsReport || scrollHandler_ == nullptr || m.WParam == 0) return;
    auto dc = reinterpret_cast<win::HDC>(m.WParam);
    const int edge = scrollHandler_->LeftEdge;
    const int saved = win::SaveDC(dc);
    win::POINT old;
    // A negative window origin moves the drawing right and down, so (0, 0) becomes the corner
    // inside the border.
    win::OffsetWindowOrgEx(dc, -edge, -edge, &old);
    const TmvScrollBar* v = scrollHandler_->VertBar.get();
    const TmvScrollBar* h = scrollHandler_->HorzBar.get();
    const int cw = skinData_->CacheBitmap != nullptr ? skinData_->CacheBitmap->Width() : Width();
    const int ch = skinData_->CacheBitmap != nullptr ? skinData_->CacheBitmap->Height() : Height();
    // The clip leaves out both edges and a visible scroll bar: a width of 300 with an edge of 2
    // and a bar of 17 gives 279.
    const int right = cw - 2 * edge - (v != nullptr && v->Visible ? GetScrollMetric(v, 1, true) : 0);
    const int bottom = ch - 2 * edge - (h != nullptr && h->Visible ? GetScrollMetric(h, 1, true) : 0);
    win::IntersectClipRect(dc, 0, 0, right, bottom);
    {
        // The print DC is only good for this message: header painting goes back to the window after.
        TRestore<win::HDC> keep(skinData_->PrintTarget);
        skinData_->PrintTarget = dc;
        // HeaderWndProc works on a copy, so the result that the list gave for WM_PRINT stays in
        // the caller's message.
        fw::TMessage print = m;
        HeaderWndProc(print);
    }
    win::RestoreDC(dc, saved);
}

bool TsCustomListView::SkinnedCase(fw::TMessage& m) {
    // Handles messages that need other treatment while skinned. True ends the message here,
    // without CommonWndProc or AfterInherited; false lets it run the normal path, possibly with
    // changed contents.
    switch (m.Msg) {
        case win::WM_SETFOCUS:
        case win::WM_KILLFOCUS: {
            // A change of focus would repaint the list visibly, so redrawing is off during the
            // inherited handling and afterwards just the item given by Selected() is redrawn. A
            // double-buffered list takes the normal path.
            if (DoubleBuffered()) return false;
            win::SendMessage(Handle(), win::WM_SETREDRAW, 0, 0);
            fw::TCustomListView::WndProc(m);
            win::SendMessage(Handle(), win::WM_SETREDRAW, 1, 0);
            if (fw::TListItem* sel = Selected()) {
                const int i = sel->Index();
                win::SendMessage(Handle(), win::LVM_REDRAWITEMS, static_cast<win::WPARAM>(i),
                                 static_cast<win::LPARAM>(i));
            }
            return true;
        }
        case win::WM_ERASEBKGND:
            // While printing, the background must go to the print DC, whatever DC came with the
            // message.
            if (skinData_->PrintTarget != nullptr) {
                m.WParam = reinterpret_cast<win::WPARAM>(skinData_->PrintTarget);
                fw::TCustomListView::WndProc(m);
                return true;
            }
            // While the skin data is updating, the erase is swallowed, since the background would
            // be painted too early. The flag is kept for SKC_GETUPDATING and AfterInherited.
            updating_ = skinData_->GetUpdating();
            return updating_;
        case win::WM_HSCROLL: {
            const int code = win::LOWORD(static_cast<win::DWORD>(m.WParam));
            // Single line steps go straight to the inherited handling. Thumb tracking is done by
            // HorzThumbTrack, and the remaining codes take the normal path.
            if (code == win::SB_LINELEFT || code == win::SB_LINERIGHT) {
                fw::TCustomListView::WndProc(m);
                return true;
            }
            if (code != win::SB_THUMBTRACK) return false;
            HorzThumbTrack(m);
            return true;
        }
        case win::WM_VSCROLL:
            VertScroll(m);
            return true;
        case win::WM_PRINT:
            fw::TCustomListView::WndProc(m);
            PrintHeader(m);
            return true;
        case win::LVM_SETCOLUMNA:
        case win::LVM_INSERTCOLUMNA:
            if (m.LParam != 0) {
                auto* col = reinterpret_cast<win::LVCOLUMN*>(m.LParam);
                // An image index of -1 means no image. Taking the flag out of the caller's
                // structure keeps the column from being marked as having one, and the message then
                // goes on to the control.
                if (col->iImage == -1) col->mask &= ~win::LVCF_IMAGE;
            }
            return false;
        case fw::CM_UIACTIVATE:
            m.Result = 1;
            return true;
        default:
            return false;
    }
}

// Brings scroll bars and header up to date once the framework has handled the message. It needs a
// skinned list that still has its window.
void TsCustomListView::AfterInherited(const fw::TMessage& m) {
    if (!skinData_->Skinned() || !HandleAllocated()) return;
    switch (m.Msg) {
        case win::WM_MOVE:
        case win::WM_SIZE:
        case win::WM_WINDOWPOSCHANGED:
        case fw::CM_VISIBLECHANGED:
        case fw::CM_ENABLEDCHANGED:
            // The sent WM_NCPAINT repaints border and bars, comes back through WndProc and ends in
            // the WM_NCPAINT case below, which draws the header. A list being destroyed is left
            // out.
            if ((ComponentState() & fw::csDestroying) == 0) win::SendMessage(Handle(), win::WM_NCPAINT, 0, 0);
            break;
        case win::WM_STYLECHANGED:
            if ((ControlState() & fw::csReadingState) == 0) {
                win::SendMessage(Handle(), win::LVM_SCROLL, 0, 0);
                UpdateScrolls(scrollHandler_, true);
            }
            break;
        case win::WM_NCPAINT:
            PaintHeader();
            break;
        case win::LVM_INSERTITEMA:
        case win::LVM_DELETEITEM:
        case win::LVM_REDRAWITEMS:
            // Adding, deleting or redrawing items may change the scroll range. During an update
            // this is skipped.
            if (!updating_) UpdateScrolls(scrollHandler_, true);
            break;
        case fw::CM_SHOWINGCHANGED:
            if (Mv_UninitializeFlatSB != nullptr) Mv_UninitializeFlatSB(Handle());
            RefreshEditScrolls(skinData_.get(), scrollHandler_);
            break;
        default:
            break;
    }
}

// -2 stands for no hot column. -1 is not used for this because ColumnSkinPaint takes it for the
// space behind the last column.
void TsCustomListView::ResetHotColumn() {
    hotColumn_ = -2;
    PaintHeader();
}

// A hit test that reaches the list itself shows that the mouse is no longer over the header, which
// receives its own, so a column still drawn hot is set back.
void TsCustomListView::HitTest(fw::TMessage& m) {
    fw::TCustomListView::WndProc(m);
    if (skinData_->Skinned() && highlightHeaders_ && hotColumn_ >= 0) ResetHotColumn();
}

void TsCustomListView::WndProc(fw::TMessage& m) {
    // The two mouse events are raised only for notices with a null LParam, and before skin
    // handling, so they work without a skin too.
    if (m.LParam == 0) {
        if (m.Msg == fw::CM_MOUSEENTER && OnMouseEnter) OnMouseEnter(this);
        if (m.Msg == fw::CM_MOUSELEAVE && OnMouseLeave) OnMouseLeave(this);
    }
    // Skin commands come before the test for a skin, because a list without one must still hear
    // that a skin has arrived.
    if (SkinCommand(m)) return;
    switch (m.Msg) {
        case win::WM_PARENTNOTIFY:
            ParentNotify(m);
            break;
        case fw::CM_MOUSELEAVE:
            if (skinData_->Skinned() && ViewStyle() == fw::vsReport && hotColumn_ >= 0) ResetHotColumn();
            break;
        case win::WM_NCHITTEST:
            HitTest(m);
            BoundLabelFollows(m, this, boundLabel_.get(), dkBlended);
            return;
        default:
            break;
    }
    // While the window is being created the list counts as unskinned, so no skinned case runs on a
    // half-made window.
    const bool skinned = (ControlState() & fw::csCreating) == 0 && skinData_->Skinned();
    // The change or exit that the inherited handling reports may free the list.
    if (!skinned) {
        if (!fw::Survives(this, [&] { fw::TCustomListView::WndProc(m); })) return;
    } else {
        if (SkinnedCase(m)) return;
        // The message number is kept because the inherited handling gets the message by reference.
        // AfterInherited then sees the number that came in together with the result that came out.
        const win::UINT msg = m.Msg;
        CommonWndProc(m, skinData_.get());
        if (!fw::Survives(this, [&] { fw::TCustomListView::WndProc(m); })) return;
        fw::TMessage after{msg, m.WParam, m.LParam, m.Result};
        AfterInherited(after);
    }
    if (m.Msg != fw::CM_ENABLEDCHANGED) BoundLabelFollows(m, this, boundLabel_.get(), dkBlended);
}

// ---- Header -----------------------------------------------------------------------------------------------

void TsCustomListView::TakeHeader(win::HWND Header) {
    // An earlier header is given back first. The header's procedure must be read before ours is
    // set; read afterwards, it would be ours, and passing a message on would never end.
    ReleaseHeader();
    headerHandle_ = Header;
    oldHeaderProc_ = win::GetWindowProc(Header);
    win::SetWindowProc(Header, headerProcInstance_);
}

void TsCustomListView::ReleaseHeader() {
    // The old procedure is put back only if ours is still the one in place. If someone else has
    // replaced it since, taking it out would cut off theirs; ours then stays in the chain and
    // passes everything to oldHeaderProc_, which is therefore not cleared here.
    if (headerHandle_ != nullptr && win::IsWindow(headerHandle_) &&
        win::GetWindowProc(headerHandle_) == headerProcInstance_)
        win::SetWindowProc(headerHandle_, oldHeaderProc_);
    headerHandle_ = nullptr;
}

// Follows the header as the control makes or destroys its child windows. The class name is
// compared because other children, such as the edit box for renaming an item, are announced in the
// same way.
void TsCustomListView::ParentNotify(const fw::TMessage& m) {
    const int event = win::LOWORD(static_cast<win::DWORD>(m.WParam));
    if (event != win::WM_CREATE && event != win::WM_DESTROY) return;
    auto child = reinterpret_cast<win::HWND>(m.LParam);
    char cls[96] = {};
    win::GetClassName(child, cls, sizeof cls);
    if (std::string(cls) != kHeaderClass) return;
    if (event == win::WM_CREATE)
        TakeHeader(child);
    else if (child == headerHandle_)
        ReleaseHeader();
}

void TsCustomListView::HeaderHitTest(fw::TMessage& m) {
    // Finds the column under the mouse and makes it hot. The hit-test point is in screen
    // coordinates, signed because a monitor may lie left of or above the main one, and is turned
    // into header coordinates first.
    if (!skinData_->Skinned() || !highlightHeaders_) return;
    win::POINT p{win::GET_X_LPARAM(m.LParam), win::GET_Y_LPARAM(m.LParam)};
    win::ScreenToClient(headerHandle_, &p);
    int column = -2;
    const auto count = static_cast<int>(win::SendMessage(headerHandle_, win::HDM_GETITEMCOUNT, 0, 0));
    for (int pos = 0; pos < count; ++pos) {
        const win::RECT r = GetHeaderColumnRect(pos);
        if (win::PtInRect(&r, p)) {
            // The loop runs over shown places, but hotColumn_ holds a column index: with the order
            // {2, 0, 1}, the mouse over the first shown column gives 2.
            column = static_cast<int>(
                win::SendMessage(headerHandle_, win::HDM_ORDERTOINDEX, static_cast<win::WPARAM>(pos), 0));
            break;
        }
    }
    // Hit tests come with every mouse move, so the header is repainted only when the hot column
    // changes.
    if (column != hotColumn_) {
        hotColumn_ = column;
        PaintHeader();
    }
}

void TsCustomListView::HeaderMouseDown(const fw::TMessage& m) {
    headerMouseDown_ = true;
    win::HDHITTESTINFO hit{};
    // The cast to short keeps the sign, as a point outside the header's left or top edge is
    // negative.
    hit.pt = win::POINT{static_cast<short>(win::LOWORD(static_cast<win::DWORD>(m.LParam))),
                        static_cast<short>(win::HIWORD(static_cast<win::DWORD>(m.LParam)))};
    win::SendMessage(headerHandle_, win::HDM_HITTEST, 0, reinterpret_cast<win::LPARAM>(&hit));
    // A press on a divider starts a resize and not a click, so no column is shown pressed; -1 is
    // also what the header reports for a point outside its columns. headerMouseDown_ is set in
    // both cases, which lets HeaderWndProc follow the drag.
    pressedColumn_ = (hit.flags & (win::HHT_ONDIVIDER | win::HHT_ONDIVOPEN)) != 0 ? -1 : hit.iItem;
    win::RedrawWindow(headerHandle_, nullptr, nullptr, win::RDW_INVALIDATE);
}

void TsCustomListView::HeaderWndProc(fw::TMessage& m) {
    // Handle and former procedure are copied to locals because the list may be gone while a
    // message is being passed on. After each such call that may raise a click, members may be
    // touched only if hold.Freed() is false.
    const win::HWND header = headerHandle_;
    const win::WNDPROC prev = oldHeaderProc_;
    auto passOn = [&] { m.Result = win::CallWindowProc(prev, header, m.Msg, m.WParam, m.LParam); };
    // A click on a column raises OnColumnClick, which may free the list (and its form).
    const fw::TDispatchHold hold(this);
    try {
        // In other views or without a skin the header behaves as the system made it.
        if (ViewStyle() != fw::vsReport || !skinData_->Skinned()) {
            passOn();
            return;
        }
        switch (m.Msg) {
            case win::WM_PAINT:
                PaintHeader();
                return;
            case win::WM_ERASEBKGND:
                // Claims the background as erased: PaintHeader covers the columns and the space
                // behind them, so a separate erase would only flicker.
                m.Result = 1;
                return;
            case win::WM_NCDESTROY:
                // The former procedure is put back before the window's last message is passed on,
                // and handle and procedure are forgotten after it. CreateWnd or ParentNotify takes
                // the next header.
                win::SetWindowProc(header, prev);
                passOn();
                headerHandle_ = nullptr;
                oldHeaderProc_ = nullptr;
                return;
            case win::WM_NCHITTEST:
                passOn();
                if (!hold.Freed() && ColumnClick()) HeaderHitTest(m);
                return;
            case win::WM_LBUTTONUP:
                if (ColumnClick()) {
                    // Cleared before the release is passed on, so that painting caused by the
                    // click already shows the column as no longer pressed.
                    pressedColumn_ = -1;
                    headerMouseDown_ = false;
                }
                break;
            case win::WM_PRINT:
                PaintHeader();
                break;
            default:
                break;
        }
        passOn();
        if (hold.Freed() || headerHandle_ == nullptr) return;
        // Dragging with the button down may change a column's width and with it the horizontal
        // scroll range, so the bars follow during the drag.
        if (m.Msg == win::WM_MOUSEMOVE && headerMouseDown_) UpdateScrolls(scrollHandler_, true);
        if (m.Msg == win::WM_LBUTTONDOWN && ColumnClick()) HeaderMouseDown(m);
    } catch (...) {
        if (fw::Application != nullptr) fw::Application->HandleException(this);
    }
}

void TsCustomListView::PaintHeader() {
    // Draws the whole header, on WM_PAINT as well as on direct calls after scrolling, hot-column
    // changes or a move of the list.
    const win::HWND header = headerHandle_;
    if (header == nullptr || !win::IsWindow(header) || ViewStyle() != fw::vsReport) return;
    win::PAINTSTRUCT ps;
    // BeginPaint marks the header as painted, without which Windows would send WM_PAINT again and
    // again. Its DC is not used: ColumnSkinPaint gets its own, so drawing is not limited to the
    // invalid area when the call comes from elsewhere. The guard ends the paint on every way out.
    win::BeginPaint(header, &ps);
    struct EndGuard {
        win::HWND h;
        win::PAINTSTRUCT* ps;
        ~EndGuard() { win::EndPaint(h, ps); }
    } guard{header, &ps};
    const fw::TBitmap* cache = skinData_->CacheBitmap.get();
    if (cache == nullptr || cache->Width() == 0 || cache->Height() == 0 || !skinData_->Skinned()) return;
    const auto count = static_cast<int>(win::SendMessage(header, win::HDM_GETITEMCOUNT, 0, 0));
    int maxRight = 0;
    for (int i = 0; i < count; ++i) {
        const win::RECT R = GetHeaderColumnRect(i);
        if (IsEmpty(R)) continue;
        // The rectangle belongs to shown place i, and HDM_ORDERTOINDEX gives the column whose
        // text, image and state are drawn there.
        ColumnSkinPaint(R, static_cast<int>(win::SendMessage(header, win::HDM_ORDERTOINDEX,
                                                             static_cast<win::WPARAM>(i), 0)));
        maxRight = std::max(maxRight, static_cast<int>(R.right));
    }
    win::RECT wr;
    win::GetWindowRect(header, &wr);
    // The space behind the last column is drawn as an empty one with index -1: columns ending at
    // 250 in a header 400 wide leave 250 to 400.
    const win::RECT rest{maxRight, 0, wr.right - wr.left, wr.bottom - wr.top};
    if (!IsEmpty(rest)) ColumnSkinPaint(rest, -1);
}

// Draws one column into a bitmap and copies it over in one go, so no half-drawn state is seen.
// Index -1 draws the background alone.
void TsCustomListView::ColumnSkinPaint(const win::RECT& R, int Index) {
    const int w = R.right - R.left, h = R.bottom - R.top;
    TsSkinManager* m = skinData_->GetSkinManager();
    TsSkinArrays* skin = SkinOf(m);
    if (w <= 0 || h <= 0 || m == nullptr || headerHandle_ == nullptr) return;
    try {
        std::unique_ptr<fw::TBitmap> bmp = CreateBmp32(w, h);
        // 0 is normal, 1 hot and 2 pressed. While any column is pressed the others are drawn
        // normal, even the one under the mouse.
        const int State = pressedColumn_ >= 0 ? (pressedColumn_ == Index ? 2 : 0)
                                              : (hotColumn_ == Index && Index >= 0 ? 1 : 0);
        const int section = PaintSection(bmp.get(), "COLHEADER", "BUTTON", State, m,
                                         win::POINT{R.left, R.top}, Color(), nullptr);
        fw::TCanvas* canvas = bmp->Canvas();
        canvas->Font()->Assign(Font());
        canvas->Brush()->SetStyle(fw::bsClear);
        win::RECT TR{4, 1, w - 4, h - 1};
        // Holds 128 characters and the closing zero; the header cuts longer captions to fit.
        char text[129] = {};
        win::HDITEM item{};
        item.mask = win::HDI_TEXT | win::HDI_FORMAT | win::HDI_BITMAP | win::HDI_IMAGE;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        if (Index >= 0 && win::SendMessage(headerHandle_, win::HDM_GETITEMA, static_cast<win::WPARAM>(Index),
                                           reinterpret_cast<win::LPARAM>(&item)) != 0) {
            win::UINT flags =
                win::DT_EXPANDTABS | win::DT_SINGLELINE | win::DT_VCENTER | win::DT_END_ELLIPSIS;
            if (UseRightToLeftReading()) flags |= win::DT_RTLREADING;
            fw::TCustomImageList* images = SmallImages();
            const bool withImage =
                images != nullptr && (item.fmt & (win::HDF_IMAGE | win::HDF_OWNERDRAW)) != 0;
            const int imgW = withImage ? images->Width() + 4 : 0;
            const TsMaskData* arrow = nullptr;
            // A descending sort shows the glyph of the bottom scroll button and an ascending one
            // that of the top button. Without such a mask the arrow takes no room.
            if ((item.fmt & (win::HDF_SORTDOWN | win::HDF_SORTUP)) != 0) {
                const int mi = skin->GetMaskIndex(
                    (item.fmt & win::HDF_SORTDOWN) != 0 ? "SCROLLBTNBOTTOM" : "SCROLLBTNTOP", "GLYPHMASK");
                arrow = skin->MaskAt(mi);
            }
            const int arrowW = arrow != nullptr ? WidthOfImage(*arrow) + 6 : 0;
            const int arrowH = arrow != nullptr ? HeightOfImage(*arrow) : 0;
            const std::string s(text);
            const int textW = canvas->TextWidth(s) + 6;
            const int avail = std::max(0, w) - 6;
            // Image, text and arrow share the width. With w 120, text 54, a 16-pixel image and a
            // 9-pixel arrow: 60 + 20 + 15 + 6 = 101, below 114, so they fit. If they do not, the
            // text starts behind the image and is cut with an ellipsis.
            const bool fits = textW + imgW + arrowW + 6 < avail;
            switch (item.fmt & win::HDF_JUSTIFYMASK) {
                case win::HDF_RIGHT:
                    // With the numbers above the right edge moves from 116 to 101, so the text
                    // starts at 41 and the image, drawn imgW to its left, at 21.
                    TR.right -= arrowW;
                    TR.left = fits ? TR.right - textW : imgW + 6;
                    break;
                case win::HDF_CENTER:
                    if (fits) {
                        // The group of image, text and arrow is centred as a whole: 4 + (112 - 60
                        // - 15 - 20) / 2 + 20 = 32 for the text, with whole-number division, and
                        // 12 for the image.
                        TR.left += (TR.right - TR.left - textW - arrowW - imgW) / 2 + imgW;
                        TR.right = TR.left + textW;
                    } else {
                        TR.left = imgW + 6;
                        TR.right -= arrowW;
                    }
                    break;
                default:
                    TR.left += imgW;
                    TR.right = std::min(avail, static_cast<int>(TR.left) + textW);
                    break;
            }
            if (arrow != nullptr)
                DrawSkinGlyph(bmp.get(), win::POINT{TR.right + 6, (TR.bottom - TR.top - arrowH) / 2}, State,
                              1, *arrow, MakeCacheInfo(bmp.get()));
            // A pressed column moves its text by one pixel. The image follows sideways through
            // TR.left and gets its vertical pixel when drawn.
            if (State == 2) win::OffsetRect(&TR, 1, 1);
            mvWriteTextEx(canvas, &s, true, TR, flags, section, State != 0, m);
            if (withImage)
                images->Draw(canvas, TR.left - imgW,
                             (TR.bottom - TR.top - images->Height()) / 2 + (State == 2 ? 1 : 0), item.iImage,
                             Enabled());
        }
        if (skinData_->PrintTarget != nullptr) {
            win::BitBlt(skinData_->PrintTarget, R.left, R.top, w, h, canvas->Handle(), 0, 0, win::SRCCOPY);
        } else {
            win::HDC dc = win::GetDC(headerHandle_);
            win::BitBlt(dc, R.left, R.top, w, h, canvas->Handle(), 0, 0, win::SRCCOPY);
            win::ReleaseDC(headerHandle_, dc);
        }
    } catch (...) {
        // A column that fails to draw is reported and left as it was, and PaintHeader goes on with
        // the next one.
        if (fw::Application != nullptr) fw::Application->HandleException(this);
    }
}

// ---- Custom drawing ---------------------------------------------------------------------------------------

void TsCustomListView::NewAdvancedCustomDraw(fw::TCustomListView* Sender, const win::RECT& ARect,
                                             fw::TCustomDrawStage Stage, bool& DefaultDraw) {
    // Prepares the background before the items are drawn. A handler of the user's replaces all of
    // this, including the renewal of the cache.
    if (savedCustomDraw_ && (ComponentState() & fw::csDesigning) == 0) {
        savedCustomDraw_(Sender, ARect, Stage, DefaultDraw);
        return;
    }
    if (Stage == fw::cdPostPaint || Stage == fw::cdPostErase) {
        DefaultDraw = false;
        return;
    }
    DefaultDraw = true;
    if (skinData_->Skinned()) {
        updating_ = skinData_->GetUpdating();
        // During an update the cache is not rebuilt, as it would be painted from a background that
        // is still changing.
        if (updating_) return;
        if (skinData_->BackgroundStale) PrepareCache();
    }
    // The control must not erase over the skin, so the default step is refused for the stage
    // before erasing only.
    if (Stage == fw::cdPreErase) DefaultDraw = false;
}

// Uses the skin's SELECTION section when there is one, else fills with the highlight colour. The
// section's state follows the focus of the list itself, the fill colour the Focused argument,
// which tells about the item.
void TsCustomListView::DrawSelection(fw::TBitmap* Bmp, const win::RECT& R, win::POINT Offset, bool Focused) {
    TsSkinManager* m = skinData_->GetSkinManager();
    TsSkinLook* look = LookOf(m);
    const int sel = look->GetSkinIndex("SELECTION");
    if (look->IsValidSkinIndex(sel)) {
        TCacheInfo CI;
        CI.FallbackColor = fw::ColorToRGB(Color());
        PaintItem(sel, "SELECTION", CI, true, this->Focused() ? 1 : 0, R, Offset, Bmp, m);
    } else {
        FillDC(Bmp->Canvas()->Handle(), R, look->GetHighLightColor(Focused));
    }
}

void TsCustomListView::DrawCaption(fw::TBitmap* Bmp, fw::TListItem* Item, win::RECT TR, win::UINT Flags,
                                   int SelIndex, bool Selected, bool Focused, bool RowStyle) {
    TsSkinManager* m = skinData_->GetSkinManager();
    TsSkinLook* look = LookOf(m);
    fw::TCanvas* canvas = Bmp->Canvas();
    const std::string& text = Item->Caption();
    // Three ways to write the caption: a custom font is used just as the user set it, without a
    // selection section a plain colour is chosen, and otherwise the SELECTION section writes the
    // text. SelIndex is -1 for unselected items.
    if (SelIndex == -1 || skinData_->CustomFont()) {
        canvas->Brush()->SetStyle(fw::bsClear);
        if (skinData_->CustomFont()) {
            canvas->Font()->Assign(Font());
            if (RowStyle)
                win::DrawText(canvas->Handle(), text.c_str(), static_cast<int>(text.size()), &TR, Flags);
            else
                mvDrawText(canvas->Handle(), text, TR, Flags);
            return;
        }
        fw::TColor color = Font()->Color();
        // Reached with a selected item when the skin has no SELECTION section, so the text colour
        // must match the flat highlight that DrawSelection filled in.
        if (Selected) {
            color = look->GetHighLightFontColor(Focused);
        } else if (RowStyle && look->IsValidSkinIndex(skinData_->SectionIndex)) {
            color = static_cast<fw::TColor>(look->SectionAt(skinData_->SectionIndex)->FontColor.Color);
        }
        canvas->Font()->SetColor(color);
        mvDrawText(canvas->Handle(), text, TR, Flags);
    } else {
        mvWriteTextEx(canvas, &text, true, TR, Flags, SelIndex, this->Focused(), m);
    }
}

// Draws a whole report row, selected or not, for lists with RowSelect. Background, check box,
// image, caption and sub-items are put together in one bitmap that reaches the list in a single
// copy.
void TsCustomListView::DrawRowSelected(fw::TListItem* Item, fw::TCustomDrawState State, win::UINT Flags) {
    const win::RECT R = Item->DisplayRect(win::LVIR_BOUNDS);
    if (IsEmpty(R)) return;
    TsSkinManager* m = skinData_->GetSkinManager();
    const int w = R.right - R.left, h = R.bottom - R.top;
    const bool selected = Item->Selected();
    const bool focused = (State & fw::cdsFocused) != 0;
    const int selIndex = selected ? SkinOf(m)->GetSkinIndex("SELECTION") : -1;
    Flags |= win::DT_END_ELLIPSIS;
    const int pos = ScrollPos();
    std::unique_ptr<fw::TBitmap> row = CreateBmp32(w, h);
    row->Canvas()->Font()->Assign(Canvas()->Font());
    const win::RECT whole{0, 0, w, h};
    if (selected)
        DrawSelection(row.get(), whole, win::POINT{R.left, R.top}, focused);
    else
        FillDC(row->Canvas()->Handle(), whole, Color());
    int checkW = 0;
    if (Checkboxes()) {
        checkW = CheckWidth(m) + 2;
        const win::RECT cr{3, 0, 3 + checkW, h};
        // The box keeps the list's own colour behind it, also on a selected row, so the selection
        // does not show through the check mark.
        FillDC(row->Canvas()->Handle(), cr, Color());
        TCacheInfo CI;
        CI.FallbackColor = fw::ColorToRGB(Color());
        mvDrawCheck(cr, Item->Checked() ? fw::cbChecked : fw::cbUnchecked, true, row.get(), CI, m);
    }
    // Without an image list this empty rectangle stands in for the icon, so the caption starts 3
    // pixels behind the check box, or at 3 without one.
    win::RECT IR{checkW, 0, checkW, 0};
    if (fw::TCustomImageList* images = GetImageList()) {
        IR = Item->DisplayRect(win::LVIR_ICON);
        win::OffsetRect(&IR, pos - R.left, -R.top);
        if (Item->ImageIndex() >= 0 && Item->ImageIndex() < images->Count())
            images->Draw(row->Canvas(), IR.left + (IR.right - IR.left - images->Width()) / 2,
                         IR.top + (IR.bottom - IR.top - images->Height()) / 2, Item->ImageIndex(),
                         fw::dsNormal, fw::itImage, Enabled());
    }
    win::RECT TR{IR.right + 3, 0,
                 static_cast<int>(win::SendMessage(Handle(), win::LVM_GETCOLUMNWIDTH, 0, 0)) - 1, h};
    if (!IsEmpty(TR)) DrawCaption(row.get(), Item, TR, Flags, selIndex, selected, focused, true);
    // Describes the row bitmap to the sub-items: the offsets are the negated place of the row, so
    // adding them to window coordinates gives a place in the bitmap.
    const TCacheInfo CI = MakeCacheInfo(row.get(), -R.left, -R.top);
    // A disabled row is dimmed before the sub-items go in, because each of those dims its own
    // piece and would otherwise have its text dimmed twice.
    if (!Enabled()) BmpDisabledKind(row.get(), dkBlended, Parent(), CI, win::POINT{R.left + 3, R.top + 3});
    for (int i = 0; i < Item->SubItems()->Count(); ++i) {
        bool subDefault = true;
        NewAdvancedCustomDrawSubItem(this, Item, i, State, fw::cdPrePaint, subDefault, CI);
    }
    win::BitBlt(Canvas()->Handle(), R.left, R.top, w, h, row->Canvas()->Handle(), 0, 0, win::SRCCOPY);
}

// Draws an item in icon, small-icon and list view, and in report view without RowSelect. Label,
// check box and image go to the list's canvas as separate pieces, since in these views they do not
// form one strip.
void TsCustomListView::DrawItemLabel(fw::TListItem* Item, fw::TCustomDrawState State, win::UINT Flags) {
    const win::RECT R = Item->DisplayRect(win::LVIR_LABEL);
    if (IsEmpty(R)) return;
    TsSkinManager* m = skinData_->GetSkinManager();
    TsSkinArrays* skin = SkinOf(m);
    const fw::TViewStyle vs = ViewStyle();
    const bool selected = Item->Selected();
    const bool focused = (State & fw::cdsFocused) != 0;
    const int selIndex = selected ? skin->GetSkinIndex("SELECTION") : -1;
    int w = R.right - R.left, h = R.bottom - R.top;
    std::unique_ptr<fw::TBitmap> bmp = CreateBmp32(w, h);
    fw::TCanvas* canvas = bmp->Canvas();
    canvas->Font()->Assign(Canvas()->Font());
    FillDC(canvas->Handle(), win::RECT{0, 0, w, h}, Color());
    if (vs == fw::vsIcon) {
        // Icon view shows the caption centred below the image on several lines, so the single-line
        // flags must go: with DT_SINGLELINE left in, it would not wrap.
        Flags = (Flags & ~(win::DT_SINGLELINE | win::DT_VCENTER)) | win::DT_CENTER | win::DT_WORDBREAK |
                win::DT_END_ELLIPSIS;
        if (selected) {
            // DT_CALCRECT measures without drawing, so the selection ends with the wrapped text: a
            // label 40 high with 26 of text gets 28.
            win::RECT calc{0, 0, w, h};
            mvDrawText(canvas->Handle(), Item->Caption(), calc, Flags | win::DT_CALCRECT);
            h = std::min(static_cast<int>(calc.bottom) + 2, h);
        }
    } else if (vs == fw::vsReport) {
        Flags |= win::DT_END_ELLIPSIS;
    }
    win::RECT TR{0, 0, w, h};
    if (selected) {
        // Beside an image the selection covers the text and 5 pixels more, not the whole label; it
        // is later held to the width of the bitmap.
        if (vs != fw::vsIcon) {
            win::SIZE size{};
            mvGetTextExtent(canvas->Handle(), Item->Caption(), size);
            TR.right = TR.left + size.cx + 5;
        }
        DrawSelection(bmp.get(), win::RECT{0, 0, std::min(static_cast<int>(TR.right - TR.left), w), h},
                      win::POINT{R.left, R.top}, focused);
    }
    win::RECT textR = TR;
    if (vs != fw::vsIcon) textR = win::RECT{2, 0, w - 1, h};
    DrawCaption(bmp.get(), Item, textR, Flags, selIndex, selected, focused, false);
    // A skin without a SELECTION section gets the usual dotted focus rectangle instead.
    if (selected && Focused() && !skin->IsValidSkinIndex(skin->GetSkinIndex("SELECTION")))
        win::DrawFocusRect(canvas->Handle(), &TR);
    TCacheInfo CI;
    CI.FallbackColor = fw::ColorToRGB(Color());
    if (!Enabled()) BmpDisabledKind(bmp.get(), dkBlended, Parent(), CI, win::POINT{R.left + 3, R.top + 3});
    win::HDC dc = Canvas()->Handle();
    win::BitBlt(dc, R.left, R.top, w, h, canvas->Handle(), 0, 0, win::SRCCOPY);
    if (Checkboxes()) {
        const int checkW = CheckWidth(m) + 2;
        win::RECT cr;
        const win::RECT bounds = Item->DisplayRect(win::LVIR_BOUNDS);
        // Places the check box. With an image in icon view it stands at the icon's left, centred
        // in height: an icon from 40 to 72 and a checkW of 15 give 40 + 17 / 2 + 2 = 50. Without
        // an image it is centred at the top of the item, and in the other views it takes the left
        // edge over the full height.
        if (vs == fw::vsIcon && Item->ImageIndex() >= 0 && LargeImages() != nullptr) {
            const win::RECT icon = Item->DisplayRect(win::LVIR_ICON);
            cr.left = icon.left + 2;
            cr.top = icon.top + (icon.bottom - icon.top - checkW) / 2 + 2;
            cr.bottom = cr.top + checkW;
        } else if (vs == fw::vsIcon) {
            cr.left = bounds.left + (bounds.right - bounds.left - checkW - 2) / 2;
            cr.top = bounds.top;
            cr.bottom = cr.top + checkW;
        } else {
            cr.left = bounds.left + 3;
            cr.top = bounds.top;
            cr.bottom = bounds.bottom;
        }
        cr.right = cr.left + checkW;
        if (!IsEmpty(cr)) {
            std::unique_ptr<fw::TBitmap> box = CreateBmp32(cr.right - cr.left, cr.bottom - cr.top);
            FillDC(box->Canvas()->Handle(), win::RECT{0, 0, box->Width(), box->Height()}, Color());
            TCacheInfo bc;
            bc.FallbackColor = fw::ColorToRGB(Color());
            bc.X = cr.left;
            bc.Y = cr.top;
            mvDrawCheck(win::RECT{0, 0, box->Width(), box->Height()},
                        Item->Checked() ? fw::cbChecked : fw::cbUnchecked, true, box.get(), bc, m);
            win::BitBlt(dc, cr.left, cr.top, box->Width(), box->Height(), box->Canvas()->Handle(), 0, 0,
                        win::SRCCOPY);
        }
    }
    fw::TCustomImageList* images = GetImageList();
    if (images != nullptr && Item->ImageIndex() >= 0 && Item->ImageIndex() < images->Count()) {
        const win::RECT icon = Item->DisplayRect(win::LVIR_ICON);
        const int x = icon.left + (icon.right - icon.left - images->Width()) / 2;
        const int y = icon.top + (icon.bottom - icon.top - images->Height()) / 2;
        // Cleared first, since images have see-through parts and an earlier drawing, such as the
        // focused look, would shine through.
        FillDC(dc, win::RECT{x, y, x + images->Width(), y + images->Height()}, Color());
        images->Draw(Canvas(), x, y, Item->ImageIndex(), selected && Focused() ? fw::dsFocus : fw::dsNormal,
                     fw::itImage, Enabled());
    }
    if (vs == fw::vsReport) {
        // No row bitmap is handed over here, so each sub-item fills its own background and is
        // copied straight to the list's canvas.
        TCacheInfo none;
        none.FallbackColor = fw::ColorToRGB(Color());
        for (int i = 0; i < Item->SubItems()->Count(); ++i) {
            bool subDefault = true;
            NewAdvancedCustomDrawSubItem(this, Item, i, State, fw::cdPrePaint, subDefault, none);
        }
    }
}

void TsCustomListView::NewAdvancedCustomDrawItem(fw::TCustomListView* Sender, fw::TListItem* Item,
                                                 fw::TCustomDrawState State, fw::TCustomDrawStage Stage,
                                                 bool& DefaultDraw) {
    // Decides who draws an item. Every early return leaves DefaultDraw as it was, so the control
    // still draws what is not handled here: other stages, unskinned lists and items with an empty
    // rectangle. It becomes false only once the item has been painted.
    if ((ComponentState() & fw::csDesigning) != 0) return;
    if (savedCustomDrawItem_) {
        savedCustomDrawItem_(Sender, Item, State, Stage, DefaultDraw);
        return;
    }
    if (Stage != fw::cdPrePaint && Stage != fw::cdPostPaint) return;
    if (Item == nullptr || !skinData_->Skinned() || Canvas()->Handle() == nullptr) return;
    win::UINT flags = kBaseFlags;
    if (UseRightToLeftReading()) flags |= win::DT_RTLREADING;
    if (ViewStyle() == fw::vsReport && RowSelect()) {
        if (IsEmpty(Item->DisplayRect(win::LVIR_BOUNDS))) return;
        DrawRowSelected(Item, State, flags);
    } else {
        if (IsEmpty(Item->DisplayRect(win::LVIR_LABEL))) return;
        DrawItemLabel(Item, State, flags);
    }
    DefaultDraw = false;
}

void TsCustomListView::NewAdvancedCustomDrawSubItem(fw::TCustomListView* Sender, fw::TListItem* Item,
                                                    int SubItem, fw::TCustomDrawState State,
                                                    fw::TCustomDrawStage Stage, bool& DefaultDraw,
                                                    const TCacheInfo& CI) {
    // Draws one cell of a report row behind the caption. SubItem counts from 0, but the user's
    // events and the column functions count the caption as column 0, hence the + 1. A handler that
    // clears DefaultDraw has drawn the cell itself.
    if (ViewStyle() != fw::vsReport || (ComponentState() & fw::csDesigning) != 0) return;
    if (OnAdvancedCustomDrawSubItem) {
        OnAdvancedCustomDrawSubItem(Sender, Item, SubItem + 1, State, Stage, DefaultDraw);
        if (!DefaultDraw) return;
    }
    if (OnCustomDrawSubItem) {
        OnCustomDrawSubItem(Sender, Item, SubItem + 1, State, DefaultDraw);
        if (!DefaultDraw) return;
    }
    if (!skinData_->Skinned() || (Stage != fw::cdPrePaint && Stage != fw::cdPostPaint)) return;
    // An item may hold more sub-item texts than the list has columns; those have no place and are
    // skipped.
    if (SubItem < 0 || SubItem >= Item->SubItems()->Count() || SubItem + 1 >= Columns()->Count()) return;
    win::RECT R = Item->DisplayRect(win::LVIR_BOUNDS);
    if (IsEmpty(R)) return;
    const win::RECT label = Item->DisplayRect(win::LVIR_LABEL);
    // The item's bounds span the whole row, so they give only top and bottom. Left and right come
    // from the column widths, not yet scrolled.
    R.left = ColumnLeft(SubItem + 1);
    R.right = R.left + static_cast<int>(win::SendMessage(Handle(), win::LVM_GETCOLUMNWIDTH,
                                                         static_cast<win::WPARAM>(SubItem + 1), 0));
    if (R.right <= R.left) return;
    const int w = R.right - R.left, h = R.bottom - R.top;
    const int pos = ScrollPos();
    std::unique_ptr<fw::TBitmap> bmp = CreateBmp32(w, h);
    // A sub-item with an image has its text after the image.
    fw::TCustomImageList* images = SmallImages();
    const int image = images != nullptr ? Item->SubItemImages(SubItem) : -1;
    // The image is drawn at 1, and the text starts 8 pixels more than the image's width from the
    // left: at 24 for 16-pixel images, and at 3 without one. Top and bottom follow the label, to
    // stand level with the caption.
    win::RECT TR{image >= 0 ? images->Width() + 8 : 3, label.top - R.top, w - 4, label.bottom - R.top};
    // Takes the cell's background, perhaps a selection, out of the row bitmap. With the list
    // scrolled by 40 the row starts at -40 and CI.X is 40, so a column at 150 is found at 150 + 40
    // - 40 = 150.
    if (CI.Ready && CI.Bmp != nullptr)
        win::BitBlt(bmp->Canvas()->Handle(), 0, 0, w, h, CI.Bmp->Canvas()->Handle(), R.left + CI.X - pos, 0,
                    win::SRCCOPY);
    else
        FillDC(bmp->Canvas()->Handle(), win::RECT{0, 0, w, h}, Color());
    if (image >= 0) images->Draw(bmp->Canvas(), 1, (h - images->Height()) / 2, image, Enabled());
    const fw::TAlignment align = Column(SubItem + 1)->Alignment();
    const win::UINT flags = GetStringFlags(this, align) | win::DT_END_ELLIPSIS | win::DT_NOPREFIX |
                            win::DT_EXPANDTABS | win::DT_SINGLELINE | win::DT_VCENTER;
    fw::TCanvas* canvas = bmp->Canvas();
    canvas->Font()->Assign(Canvas()->Font());
    canvas->Brush()->SetStyle(fw::bsClear);
    if (!skinData_->CustomFont()) {
        TsSkinLook* m = LookOf(skinData_->GetSkinManager());
        // Only with RowSelect does the selection reach the sub-items; elsewhere they keep the
        // normal text colour beside a selected caption.
        canvas->Font()->SetColor(Item->Selected() && RowSelect()
                                     ? m->GetHighLightFontColor((State & fw::cdsFocused) != 0)
                                     : Font()->Color());
    }
    mvDrawText(canvas->Handle(), Item->SubItems()->Strings(SubItem), TR, flags);
    TCacheInfo dim;
    dim.FallbackColor = fw::ColorToRGB(Color());
    if (!Enabled()) BmpDisabledKind(bmp.get(), dkBlended, Parent(), dim, win::POINT{R.left + 3, R.top + 3});
    // With a row bitmap the finished cell goes back to the place its background came from, and
    // DrawRowSelected copies the whole row later. Otherwise it goes to the window, where the
    // scroll position counts: a column at 150 scrolled by 40 lands at 110.
    if (CI.Ready && CI.Bmp != nullptr)
        win::BitBlt(CI.Bmp->Canvas()->Handle(), R.left + CI.X - pos, R.top + CI.Y, w, h, canvas->Handle(), 0,
                    0, win::SRCCOPY);
    else if (Canvas()->Handle() != nullptr)
        win::BitBlt(Canvas()->Handle(), R.left - pos, R.top, w, h, canvas->Handle(), 0, 0, win::SRCCOPY);
    DefaultDraw = false;
}

void TsCustomListView::Publish(fw::TPublisher<TsCustomListView>& p) {
    // Skin data and label are published as objects, so a form description sets their properties
    // through the list.
    p.Object<TsCommonData>("SkinData", &TsCustomListView::SkinData);
    p.Object<TsBoundLabel>("BoundLabel", &TsCustomListView::BoundLabel);
    p.Bool("HighlightHeaders", &TsCustomListView::HighlightHeaders, &TsCustomListView::SetHighlightHeaders)
        .SetDefault(true);
    p.Event<void(fw::TObject*)>("OnMouseEnter", &TsCustomListView::OnMouseEnter,
                                &TsCustomListView::OnMouseEnter);
    p.Event<void(fw::TObject*)>("OnMouseLeave", &TsCustomListView::OnMouseLeave,
                                &TsCustomListView::OnMouseLeave);
}

}  // namespace skin
