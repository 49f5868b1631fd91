/*
 * Draws a scrolling container with the skin and keeps its scroll bars and background in step with
 * its contents. Messages pass through Command first; the rest reach SkinnedMessage only while the
 * box is ready and skinned, else the plain framework box. Painting has two paths: a cached one,
 * where PrepareCache draws the whole window into a bitmap that PaintTo and NcPaint copy from, and
 * an uncached one that uses the bitmap only as scratch space. A scroll is bracketed by
 * SKC_BEFORESCROLL and SKC_AFTERSCROLL, whose handling shares trackPos_ and must agree on when
 * redrawing was switched off.
 */
#include "skin/compound/scroll_box.h"

#include "framework/graphics/colors.h"
#include "framework/rtl/scope_guard.h"
#include "platform/gdi/gdi.h"
#include "skin/controls/container_paint.h"
#include "skin/controls/skinned_control.h"
#include "skin/core/core_state.h"
#include "skin/core/messages.h"
#include "skin/core/skin_arrays.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/sb_utils.h"
#include "skin/graphics/bg_info.h"
#include "skin/graphics/borders.h"
#include "skin/graphics/cache_paint.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/item_paint.h"

namespace skin {

namespace {

// Covers client area, frame and children. Without RDW_UPDATENOW the painting waits for the message
// loop, unless a caller adds that flag.
constexpr win::UINT kFullRedraw =
    win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_FRAME;

}  // namespace

void RegisterSkinnedCompounds() {
    fw::RegisterClasses<TsScrollBox>();
}

TsScrollBox::TsScrollBox(fw::TComponent* AOwner)
    : fw::TScrollBox(AOwner), skinData_(std::make_unique<TsCommonData>(this, true)) {
    skinData_->CtrlCode = 58;
    // On its own flag; its frame and client are left to the message loop.
    skinData_->ParentUpdated = {.Wait = TParentUpdatedAnswer::pwOwnFlag,
                                .Redraw = win::RDW_INVALIDATE | win::RDW_FRAME,
                                .EndsHere = true};
    controlStyle_ |= fw::csAcceptsControls;
    SetBounds(Left(), Top(), 185, 41);
    SetAutoScroll(true);
    skinData_->Loaded();
}

// The destroying state is set before the scroll handler goes, so code that tests csDestroying sees
// it while the handler is taken down.
TsScrollBox::~TsScrollBox() {
    Destroying();
    DropScrollHandler();
}

// Runs both when the skin is removed and at destruction, so the handler may already be null.
// Clearing the pointer keeps the null tests in the painting code valid.
void TsScrollBox::DropScrollHandler() {
    TmvMainWnd::DestroyHandler(scrollHandler_);
    scrollHandler_ = nullptr;
}

void TsScrollBox::Loaded() {
    fw::TScrollBox::Loaded();
    skinData_->Loaded();
}

void TsScrollBox::SetParent(fw::TWinControl* AParent) {
    fw::TScrollBox::SetParent(AParent);
    if (Parent() != nullptr) skinData_->Loaded();
}

// The distance from the window's edge to the client area, which the painting code uses to convert
// between the two: a single border with a BorderWidth of 3 gives 5, no border and no width gives
// 0.
int TsScrollBox::Inset() const {
    return (BorderStyle() == fw::bsSingle ? 2 : 0) + BorderWidth();
}

// The scroll message's code may stand in the high word or be the whole value: 0x01140000 and
// 0x0114 both pick the horizontal bar. Any other value picks the vertical one.
fw::TControlScrollBar* TsScrollBox::BarOf(win::LPARAM LParam) const {
    return win::HIWORD(static_cast<win::DWORD>(LParam)) == win::WM_HSCROLL || LParam == win::WM_HSCROLL
               ? HorzScrollBar()
               : VertScrollBar();
}

void TsScrollBox::ScrollBy(int DeltaX, int DeltaY) {
    // A wheel turn reports its scroll itself, once.
    if (wheelScrolling_) {
        fw::TScrollBox::ScrollBy(DeltaX, DeltaY);
        return;
    }
    // Sent as messages so that Command hands both halves to ScrollNews, which fires the events and
    // repaints around the framework's scroll.
    SendAMessage(this, SKC_BEFORESCROLL, 0);
    fw::TScrollBox::ScrollBy(DeltaX, DeltaY);
    SendAMessage(this, SKC_AFTERSCROLL, 0);
}

bool TsScrollBox::DoMouseWheel(fw::TShiftState Shift, int WheelDelta, win::POINT MousePos) {
    if (!autoMouseWheel_) return fw::TScrollBox::DoMouseWheel(Shift, WheelDelta, MousePos);
    // The active control may pass the wheel back up to this box while it is being asked. Returning
    // false then ends the loop.
    if (wheelRouting_) return false;
    TFlagGuard guard(wheelRouting_);
    win::LRESULT handled = 0;
    fw::TCustomForm* form = fw::GetParentForm(this);
    if (form != nullptr && form->ActiveControl() != nullptr && form->ActiveControl() != this) {
        // Packed as WM_MOUSEWHEEL carries it, shift state in the low word and turn in the high
        // word: a turn of -120 becomes 0xFF88 there.
        const auto wParam = static_cast<win::WPARAM>(
            win::MAKELONG(static_cast<win::WORD>(Shift & 0xFF), static_cast<win::WORD>(WheelDelta)));
        const auto lParam = static_cast<win::LPARAM>(
            win::MAKELONG(static_cast<win::WORD>(MousePos.x), static_cast<win::WORD>(MousePos.y)));
        handled = form->ActiveControl()->Perform(win::WM_MOUSEWHEEL, wParam, lParam);
        UpdateScrolls(scrollHandler_, true);
    }
    // The box scrolls itself only when the active control did not take the wheel, or when there is
    // no other control to ask.
    if (handled == 0) {
        if (OnBeforeScroll) OnBeforeScroll(this);
        TFlagGuard quiet(wheelScrolling_);
        // Each full 120 moves one increment, and turning forward lowers the position: from 100
        // with an increment of 8, a turn of 240 gives 84 and a turn of -120 gives 108. The
        // division truncates, so a turn below 120 moves nothing.
        VertScrollBar()->SetPosition(VertScrollBar()->Position() -
                                     (WheelDelta / 120) * VertScrollBar()->Increment());
        if (OnAfterScroll) OnAfterScroll(this);
    }
    return true;
}

// ---- Messages ----------------------------------------------------------------------------------------

void TsScrollBox::ScrollNews(fw::TMessage& Message, bool After) {
    TsCommonData* data = skinData_.get();
    fw::TControlScrollBar* bar = BarOf(Message.LParam);
    const bool cached = IsCached(data);
    if (!After) {
        if (OnBeforeScroll) OnBeforeScroll(this);
        trackPos_ = bar->Position();
        // With live tracking a cached box would show its shifted old pixels before the repaint, so
        // redrawing is off until the second half. That half tests the same two conditions to
        // switch it on again; a change to one test needs the same change in the other.
        if (cached && bar->Tracking() && HandleAllocated())
            win::SendMessage(Handle(), win::WM_SETREDRAW, win::FALSE, 0);
        return;
    }
    if (HandleAllocated()) {
        if (cached) {
            if (!bar->Tracking()) {
                win::RedrawWindow(Handle(), nullptr, nullptr,
                                  win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW);
            } else {
                // Redrawing has to be on before RedrawWindow. The children are included because
                // their moves were not painted either.
                win::SendMessage(Handle(), win::WM_SETREDRAW, win::TRUE, 0);
                win::RedrawWindow(
                    Handle(), nullptr, nullptr,
                    win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
                trackPos_ -= bar->Position();
            }
        } else if (bar->Tracking()) {
            // Becomes the old position minus the new one, and its sign picks the edge that was
            // uncovered. Scrolling down from 40 to 60 gives -20, so in a box 200 high only rows
            // 180 to 200 are redrawn; scrolling back gives 20 and rows 0 to 20.
            trackPos_ -= bar->Position();
            win::RECT strip{0, 0, Width(), Height()};
            if (bar == HorzScrollBar()) {
                strip = trackPos_ < 0 ? win::RECT{Width() + trackPos_, 0, Width(), Height()}
                                      : win::RECT{0, 0, trackPos_, Height()};
            } else {
                strip = trackPos_ < 0 ? win::RECT{0, Height() + trackPos_, Width(), Height()}
                                      : win::RECT{0, 0, Width(), trackPos_};
            }
            win::RedrawWindow(Handle(), &strip, nullptr, kFullRedraw | win::RDW_UPDATENOW);
        }
    }
    if (OnAfterScroll) OnAfterScroll(this);
}

// The commands answered before anything else; true when the message is done.
bool TsScrollBox::Command(fw::TMessage& Message) {
    TsCommonData* data = skinData_.get();
    if (SkinCommandOfMessage(Message) == SKC_PARENTUPDATED) return data->AnswerParentUpdated();
    // A skin command names its manager in LParam. One from another manager leaves this box alone
    // but is still broadcast, since a child may use that manager.
    const bool own = Message.LParam == reinterpret_cast<win::LPARAM>(data->GetSkinManager());
    switch (SkinCommandOfMessage(Message)) {
        case SKC_NEWSKIN:
            // The children hear of a new skin before the box does; on removal and refresh the box
            // goes first.
            MorvantBroadCast(this, Message);
            if (own) CommonWndProc(Message, data);
            return true;
        case SKC_REMOVESKIN:
            if (own) {
                DropScrollHandler();
                if (Mv_InitializeFlatSB != nullptr && HandleAllocated()) Mv_InitializeFlatSB(Handle());
                CommonWndProc(Message, data);
                // A box being destroyed needs no reset or repaint. Otherwise the indices go back
                // to -1, so that no section or border mask of the removed skin is used.
                if ((ComponentState() & fw::csDestroying) == 0) {
                    data->SectionIndex = -1;
                    data->BorderMaskIndex = -1;
                    controlStyle_ &= ~fw::csOpaque;
                    if (HandleAllocated()) win::RedrawWindow(Handle(), nullptr, nullptr, kFullRedraw);
                }
            }
            MorvantBroadCast(this, Message);
            return true;
        case SKC_REFRESH:
            if (own) {
                CommonWndProc(Message, data);
                data->UpdatingFlag = data->GetUpdating();
                if (HandleAllocated()) {
                    win::UINT flags = win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME;
                    // Painting at once is left out during an update or an animation; the area
                    // stays invalid and is painted later.
                    if (!data->UpdatingFlag && !CoreState().InAnimationProcess) flags |= win::RDW_UPDATENOW;
                    win::RedrawWindow(Handle(), nullptr, nullptr, flags);
                }
                RefreshScrolls(data, scrollHandler_);
            }
            MorvantBroadCast(this, Message);
            return true;
        case SKC_REPAINTNOW:
            if (HandleAllocated()) win::RedrawWindow(Handle(), nullptr, nullptr, kFullRedraw);
            // False lets the message travel on through WndProc after this extra work, as for the
            // two scroll commands below.
            return false;
        case SKC_BEFORESCROLL:
            ScrollNews(Message, false);
            return false;
        case SKC_AFTERSCROLL:
            ScrollNews(Message, true);
            return false;
        default:
            return AnswerPlainSkinCommand(Message, data);
    }
}

void TsScrollBox::WndProc(fw::TMessage& Message) {
    // Comes before the skinned test, because SKC_NEWSKIN must also reach a box that has no skin
    // yet.
    if (Command(Message)) return;
    if (Message.Msg == fw::CM_MOUSEENTER && OnMouseEnter) OnMouseEnter(this);
    if (Message.Msg == fw::CM_MOUSELEAVE && OnMouseLeave) OnMouseLeave(this);
    if (!ControlIsReady(this) || !skinData_->Skinned()) {
        fw::TScrollBox::WndProc(Message);
        return;
    }
    SkinnedMessage(Message);
}

// Expects a ready, skinned box. Cases that return are answered completely here; those that break
// go on to the common skin handling, then to the framework, and last to the scroll bar update at
// the end.
void TsScrollBox::SkinnedMessage(fw::TMessage& Message) {
    TsCommonData* data = skinData_.get();
    if (Message.Msg == SM_MORVANTCMD) {
        switch (SkinCommandOfMessage(Message)) {
            case SKC_GETUPDATING:
                Message.Result = (IsCached(data) && data->GetUpdating()) ? 1 : 0;
                return;
            case SKC_GETBGINFO:
                if (data->CacheBitmap == nullptr || Message.LParam == 0) {
                    Message.Result = 0;
                    return;
                }
                {
                    auto& info = *reinterpret_cast<TmvBGInfo*>(Message.LParam);
                    InitBGInfo(data, info, 0, nullptr);
                    // The cache covers the whole window while the offset is wanted for the client
                    // area, so the border is added: with an inset of 2, client point 0,0 lies at
                    // 2,2 in the bitmap.
                    if (info.AnswerKind == btCache && !info.DrawWanted) {
                        info.Offset.x += Inset();
                        info.Offset.y += Inset();
                    }
                }
                return;
            default:
                CommonMessage(Message, data);
                return;
        }
    }
    switch (Message.Msg) {
        case win::WM_PAINT: {
            win::PAINTSTRUCT ps{};
            // Must precede BeginPaint, which fixes the area to paint. An uncached box thus
            // repaints its whole client area, and the erase request makes BeginPaint send
            // WM_ERASEBKGND, where the background is drawn.
            if (!IsCached(data)) win::InvalidateRect(Handle(), nullptr, win::TRUE);
            win::HDC paintDC = win::BeginPaint(Handle(), &ps);
            const auto endPaint = fw::OnScopeExit([&] { win::EndPaint(Handle(), &ps); });
            // A DC passed in WParam is the target, but BeginPaint is still needed to validate the
            // window; otherwise WM_PAINT would keep coming.
            win::HDC dc = Message.WParam != 0 ? reinterpret_cast<win::HDC>(Message.WParam) : paintDC;
            if (IsCached(data))
                PaintTo(dc, true);
            else
                skin::PaintControls(dc, this, true, win::POINT{0, 0}, nullptr, true);
            Message.Result = 0;
            return;
        }
        case win::WM_ERASEBKGND: {
            auto* dc = reinterpret_cast<win::HDC>(Message.WParam);
            // During an animation only the DC being printed to may be painted; other erase
            // requests are dropped.
            if (CoreState().InAnimationProcess && dc != data->PrintTarget) return;
            const TsSkinArrays* manager = SkinOf(data->GetSkinManager());
            const int t = manager != nullptr && manager->IsValidSkinIndex(data->SectionIndex)
                              ? manager->SectionAt(data->SectionIndex)->Transparency
                              : 0;
            // A section with any transparency is painted here only if the parent answers
            // SKC_SKINSTATE with its lowest bit set. The result is 1 either way, so Windows does
            // not fill the background.
            if (t == 0 || (Parent() != nullptr && (SendAMessage(Parent(), SKC_SKINSTATE, 0) & 1) != 0))
                PaintTo(dc, true);
            Message.Result = 1;
            return;
        }
        case win::WM_NCPAINT:
            if (BorderStyle() == fw::bsNone || !Visible()) break;
            NcPaint();
            Message.Result = 0;
            return;
        // Draws the whole window into the caller's DC: border from the cache, scroll bars, then
        // the client area with its origin moved in by the inset and clipped to the client size.
        case win::WM_PRINT: {
            data->UpdatingFlag = false;
            auto* dc = reinterpret_cast<win::HDC>(Message.WParam);
            if (dc == nullptr) return;
            PrepareCache();
            const int inset = Inset();
            if (inset > 0)
                BitBltBorder(dc, 0, 0, Width(), Height(), data->CacheBitmap->Canvas()->Handle(), 0, 0, inset);
            if (scrollHandler_ != nullptr) Mv_NCPaint(scrollHandler_, Handle(), 1, 0, -1, dc);
            win::POINT old{};
            win::SetViewportOrgEx(dc, inset, inset, &old);
            const int saved = win::SaveDC(dc);
            win::IntersectClipRect(dc, 0, 0, ClientWidth(), ClientHeight());
            // The cache was built just above; a Clipped flag left from an earlier paint would make
            // PaintTo build it again.
            data->Clipped = false;
            PaintTo(dc, true);
            win::RestoreDC(dc, saved);
            win::SetViewportOrgEx(dc, old.x, old.y, nullptr);
            return;
        }
        case fw::CM_VISIBLECHANGED:
            data->BackgroundStale = true;
            break;
        case fw::CM_ENTER:
        case fw::CM_EXIT:
            data->BeginUpdate();
            fw::TScrollBox::WndProc(Message);
            data->EndUpdate(false);
            return;
        default:
            break;
    }
    CommonWndProc(Message, data);
    fw::TScrollBox::WndProc(Message);
    // The handlers above may have removed the skin or the window handle, so both are tested again
    // before the bars are touched.
    if (!data->Skinned() || !HandleAllocated()) return;
    switch (Message.Msg) {
        case win::WM_SIZE:
            win::RedrawWindow(Handle(), nullptr, nullptr,
                              win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME);
            break;
        case win::WM_PARENTNOTIFY: {
            // The low word tells what happened to the child. Only its creation or destruction can
            // change the scroll range, so mouse clicks reported the same way are skipped.
            const win::UINT event = win::LOWORD(static_cast<win::DWORD>(Message.WParam));
            if (event != win::WM_CREATE && event != win::WM_DESTROY) break;
            [[fallthrough]];
        }
        case win::WM_WINDOWPOSCHANGING:
        case win::WM_MOUSEWHEEL:
        case fw::CM_CONTROLLISTCHANGE:
        case fw::CM_CONTROLCHANGE:
            if (!data->GetUpdating() && AutoScroll()) UpdateScrolls(scrollHandler_, true);
            break;
        case fw::CM_FOCUSCHANGED:
            UpdateScrolls(scrollHandler_, true);
            break;
        case fw::CM_SHOWINGCHANGED:
            RefreshScrolls(data, scrollHandler_);
            break;
        default:
            break;
    }
}

// ---- Painting ----------------------------------------------------------------------------------------

void TsScrollBox::PrepareCache() {
    TsCommonData* data = skinData_.get();
    InitCacheBmp(data);
    PaintSkinControl(data, Parent(), true, 0, win::RECT{0, 0, Width(), Height()}, win::POINT{Left(), Top()},
                     data->CacheBitmap.get(), true);
    data->BackgroundStale = false;
    // Fired last, so the handler draws over the finished skin. Its drawing becomes part of the
    // cache, and later copies repeat it without firing the event.
    if (OnPaint) OnPaint(data->CacheBitmap.get());
}

void TsScrollBox::PaintTo(win::HDC DC, bool /*SendUpdated*/) {
    TsCommonData* data = skinData_.get();
    win::HDC own = nullptr;
    if (DC == nullptr) DC = own = win::GetDC(Handle());
    const auto release = fw::OnScopeExit([&] {
        if (own != nullptr) win::ReleaseDC(Handle(), own);
    });
    const int inset = Inset();
    // An OnPaint handler forces the cached path, even with a custom color, because it draws into
    // the cache bitmap.
    if ((IsCached(data) && !data->CustomColor()) || OnPaint) {
        data->UpdatingFlag = data->GetUpdating();
        if (!data->UpdatingFlag) {
            // Read before Clipped is replaced below: a paint that saw only part of the box makes
            // the next one rebuild the cache.
            const bool rebuild = data->Clipped || data->BackgroundStale;
            win::RECT clip{};
            win::GetClipBox(DC, &clip);
            data->Clipped = data->RepaintIfMoved() && (clip.left != 0 || clip.top != 0 ||
                                                       clip.right != Width() || clip.bottom != Height());
            if (rebuild) PrepareCache();
            // The source starts at the inset and the target leaves it out on both sides: a width
            // of 185 with an inset of 2 copies 181 columns.
            CopyWinControlCache(this, data, win::RECT{inset, inset, Width(), Height()},
                                win::RECT{0, 0, Width() - 2 * inset, Height() - 2 * inset}, DC, false, 0, 0);
            skin::PaintControls(DC, this, rebuild && data->RepaintIfMoved(), win::POINT{0, 0}, nullptr, true);
        }
    } else {
        data->UpdatingFlag = false;
        const int border = SkinBorderMaxWidth(data);
        const win::RECT r{0, 0, Width(), Height()};
        const int saved = win::SaveDC(DC);
        // The graphic controls' areas are cut out of the background fill and painted afterwards,
        // which avoids flicker.
        ExcludeControls(DC, this, actGraphic, 0, 0);
        win::POINT old{};
        // Moves the origin out to the window's corner, so the code below can use window
        // coordinates on a client DC. RestoreDC undoes this and the excluded areas before the
        // controls are painted.
        win::OffsetViewportOrgEx(DC, -inset, -inset, &old);
        TmvBGInfo bg{};
        if (data->CustomColor()) {
            bg.Color = fw::ColorToRGB(Color());
            bg.AnswerKind = btFill;
        } else {
            GetBGInfo(&bg, static_cast<fw::TControl*>(this), false);
        }
        const TsSkinArrays* manager = SkinOf(data->GetSkinManager());
        const int t = manager != nullptr && manager->IsValidSkinIndex(data->SectionIndex)
                          ? manager->SectionAt(data->SectionIndex)->Transparency
                          : 0;
        // Builds the border in the scratch bitmap and copies only its ring, so the middle of the
        // target is left for the caller to fill.
        auto paintBorder = [&](fw::TColor inner) {
            InitCacheBmp(data);
            win::HDC cacheDC = data->CacheBitmap->Canvas()->Handle();
            const win::RECT in = PaintBorderFast(cacheDC, r, border, data, 0);
            FillDC(cacheDC, in, inner);
            BitBltBorder(DC, 0, 0, Width(), Height(), cacheDC, 0, 0, border);
        };
        // A fully transparent section over a cached background copies that bitmap at its offset;
        // other cases fill with one color.
        if (t == 100 && bg.AnswerKind == btCache && bg.Bmp != nullptr) {
            win::HDC src = bg.Bmp->Canvas()->Handle();
            if (border > 0) {
                paintBorder(bg.Color);
                win::BitBlt(DC, border, border, Width() - 2 * border, Height() - 2 * border, src,
                            bg.Offset.x + border, bg.Offset.y + border, win::SRCCOPY);
            } else {
                win::BitBlt(DC, 0, 0, Width(), Height(), src, bg.Offset.x, bg.Offset.y, win::SRCCOPY);
            }
        } else if (border > 0) {
            const fw::TColor fill = GetBGColor(data, 0, nullptr);
            paintBorder(fill);
            FillDC(DC, win::RECT{border, border, Width() - border, Height() - border}, fill);
        } else {
            FillDC(DC, r, bg.Color);
        }
        win::RestoreDC(DC, saved);
        skin::PaintControls(DC, this, true, win::POINT{0, 0}, nullptr, true);
        // Emptying the scratch bitmap frees its memory and lets NcPaint see, by its Empty test,
        // that there is no cache to copy from.
        if (data->CacheBitmap != nullptr) data->CacheBitmap->SetSize(0, 0);
    }
    SetParentUpdated(this);
}

void TsScrollBox::NcPaint() {
    TsCommonData* data = skinData_.get();
    if (CoreState().InAnimationProcess) return;
    const int inset = Inset();
    win::HDC dc = win::GetWindowDC(Handle());
    const auto release = fw::OnScopeExit([&] { win::ReleaseDC(Handle(), dc); });
    if (IsCached(data)) {
        data->UpdatingFlag = data->GetUpdating();
        if (!ControlIsReady(this) || data->UpdatingFlag) return;
        // The frame may be painted before the client area, so the cache is built here if it is
        // stale or empty.
        if (data->BackgroundStale || data->CacheBitmap == nullptr || data->CacheBitmap->Empty())
            PrepareCache();
        const int saved = win::SaveDC(dc);
        BitBltBorder(dc, 0, 0, Width(), Height(), data->CacheBitmap->Canvas()->Handle(), 0, 0, inset);
        win::RestoreDC(dc, saved);
    } else {
        InitCacheBmp(data);
        PaintBorderFast(dc, win::RECT{0, 0, Width(), Height()}, inset, data, 0);
        data->CacheBitmap->SetSize(0, 0);
    }
    // The skinned bars lie in the frame as well, so they are drawn after the border.
    if (scrollHandler_ != nullptr && scrollHandler_->VertBar != nullptr)
        Mv_NCPaint(scrollHandler_, Handle(), 1, 0, -1, dc);
}

void TsScrollBox::Publish(fw::TPublisher<TsScrollBox>& p) {
    // These names are what form descriptions refer to, so renaming one breaks stored forms that
    // use it.
    p.Object<TsCommonData>("SkinData", &TsScrollBox::SkinData);
    p.Bool("AutoMouseWheel", &TsScrollBox::AutoMouseWheel, &TsScrollBox::SetAutoMouseWheel).SetDefault(0);
    p.Event<void(fw::TBitmap*)>("OnPaint", &TsScrollBox::OnPaint, &TsScrollBox::OnPaint);
    p.Event<void(fw::TObject*)>("OnBeforeScroll", &TsScrollBox::OnBeforeScroll, &TsScrollBox::OnBeforeScroll);
    p.Event<void(fw::TObject*)>("OnAfterScroll", &TsScrollBox::OnAfterScroll, &TsScrollBox::OnAfterScroll);
    p.Event<void(fw::TObject*)>("OnMouseEnter", &TsScrollBox::OnMouseEnter, &TsScrollBox::OnMouseEnter);
    p.Event<void(fw::TObject*)>("OnMouseLeave", &TsScrollBox::OnMouseLeave, &TsScrollBox::OnMouseLeave);
}

}  // namespace skin
