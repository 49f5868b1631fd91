/*
 * Draws a status bar from the skin into a cached bitmap and copies that to the window. WndProc
 * handles skin commands first, then, while skinned, sends paint messages to OurPaintHandler, which
 * calls PrepareCache and then CopyCache. PrepareCache rebuilds the bitmap in layers: background,
 * panels, size grip. BackgroundStale links the parts: messages that change the look set it, and a
 * finished rebuild clears it. The panel, text and grip methods draw into the cache bitmap, so it
 * must exist before they run.
 */
#include "skin/compound/status_bar.h"

#include <algorithm>

#include "framework/rtl/scope_guard.h"
#include "platform/gdi/gdi.h"
#include "skin/controls/container_paint.h"
#include "skin/controls/skinned_control.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/messages.h"
#include "skin/core/skin_arrays.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/graphics/cache_paint.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/mask_paint.h"
#include "skin/graphics/text_paint.h"

namespace skin {

namespace {

constexpr int kGripArea = 18;  // width kept free for the size grip

// Gives null when there is no manager; callers take null to mean that the skin has no such
// picture.
const TsMaskData* MaskAt(TsSkinManager* manager, int index) {
    return manager != nullptr ? SkinOf(manager)->MaskAt(index) : nullptr;
}

}  // namespace

void RegisterStatusBar() {
    fw::RegisterClasses<TsStatusBar>();
}

TsStatusBar::TsStatusBar(fw::TComponent* AOwner)
    : fw::TStatusBar(AOwner), skinData_(std::make_unique<TsCommonData>(this, true)) {
    skinData_->CtrlCode = 151;
    // On its own flag, skinned or not, and redrawn without erasing.
    skinData_->ParentUpdated = {.Wait = TParentUpdatedAnswer::pwOwnFlag,
                                .Redraw = win::RDW_INVALIDATE | win::RDW_UPDATENOW | win::RDW_FRAME,
                                .EndsHere = true};
    // The section is named before Loaded runs, so that the skin state already has it then.
    skinData_->SetSkinSection("STATUSBAR");
    controlStyle_ |= fw::csAcceptsControls | fw::csOpaque;
    skinData_->Loaded();
}

TsStatusBar::~TsStatusBar() {
    Destroying();
}

void TsStatusBar::Loaded() {
    fw::TStatusBar::Loaded();
    skinData_->Loaded();
}

// With widths 50, 80 and 100, index 2 gives 130. An index past the end gives the sum of all
// widths, and zero or less gives 0.
int TsStatusBar::PanelOffset(int Index) const {
    int offset = 0;
    for (int i = 0; i < Index && i < Panels()->Count(); ++i) offset += Panels()->Items(i)->Width();
    return offset;
}

void TsStatusBar::PaintWindow(win::HDC DC) {
    fw::TStatusBar::PaintWindow(DC);
    // The skin's picture goes on after the framework's painting and covers it.
    if (skinData_->Skinned()) OurPaintHandler(DC);
}

// PaintPanels comes through here for each panel. While skinned, the rectangle loses one pixel per
// side, and the text argument stays empty because a given panel supplies its own text.
void TsStatusBar::DrawPanel(fw::TStatusPanel* Panel, const win::RECT& R) {
    if (!skinData_->Skinned()) {
        fw::TStatusBar::DrawPanel(Panel, R);
        return;
    }
    win::RECT inner = R;
    win::InflateRect(&inner, -1, -1);
    InternalDrawPanel(Panel, std::string(), inner);
}

// ---- Painting ----------------------------------------------------------------------------------------

void TsStatusBar::PrepareCache() {
    TsCommonData* data = skinData_.get();
    bool clipped = false;
    if (Parent() != nullptr) {
        const win::RECT pr = Parent()->ClientRect();
        auto inside = [&](int x, int y) {
            return x >= pr.left && y >= pr.top && x < pr.right && y < pr.bottom;
        };
        // The right and bottom edges are exclusive, hence the -1. In a parent 300 wide, a bar at 0
        // with width 300 ends at pixel 299 and is inside; with width 301 it counts as clipped.
        clipped = !(inside(Left(), Top()) && inside(Left() + Width() - 1, Top() + Height() - 1));
    }
    data->Clipped = clipped;
    // A clipped bar, or one whose parent reports being clipped, is rebuilt on each call, even if
    // nothing else changed. Otherwise the bitmap is reused until it is stale, absent or of another
    // size.
    const bool rebuild = data->BackgroundStale || data->Clipped ||
                         (Parent() != nullptr && GetBoolMsg(Parent(), SKC_GETCLIPPED)) ||
                         data->CacheBitmap == nullptr || data->CacheBitmap->Width() != Width() ||
                         data->CacheBitmap->Height() != Height();
    if (!rebuild || data->PaintNow) return;
    const TCacheInfo ci = GetParentCache(data);
    InitCacheBmp(data);
    // The order matters: the background fills the whole bitmap, so panels and grip must follow it.
    PaintItem(data, ci, false, 0, win::RECT{0, 0, Width(), Height()}, win::POINT{Left(), Top()},
              data->CacheBitmap.get(), true);
    PaintPanels();
    if (SizeGrip()) PaintGrip();
    data->BackgroundStale = false;
}

void TsStatusBar::PaintPanels() {
    // A bar 300 wide with a grip leaves 282 for the panels.
    const int usable = SizeGrip() ? Width() - kGripArea : Width();
    const int count = Panels()->Count();
    if (SimplePanel() || count == 0) {
        // A null panel tells InternalDrawPanel to use the text passed in.
        InternalDrawPanel(nullptr, SimpleText(), win::RECT{0, 1, usable - 1, Height() - 1});
        return;
    }
    for (int i = 0; i < count; ++i) {
        fw::TStatusPanel* panel = Panels()->Items(i);
        const int left = PanelOffset(i);
        // The last panel's own width is ignored and it runs to the end of the usable space. Widths
        // 50, 80 and 100 on a bar 300 wide with a grip give 0-50, 50-130 and 130-282.
        const int right = i == count - 1 ? usable : left + panel->Width();
        DrawPanel(panel, win::RECT{left, 0, right, Height()});
    }
}

// Draws one panel into the cache: first its frame, or a divider if the skin has no panel mask,
// then either the owner's drawing or the text. A null Panel means the simple bar, which shows
// Text.
void TsStatusBar::InternalDrawPanel(fw::TStatusPanel* Panel, const std::string& Text, const win::RECT& R) {
    TsCommonData* data = skinData_.get();
    TsSkinManager* manager = data->GetSkinManager();
    TsSkinArrays* skin = SkinOf(manager);
    if (manager == nullptr || data->CacheBitmap == nullptr) return;
    win::RECT text = R;
    win::InflateRect(&text, -1, -1);
    if (skin->IsValidSkinIndex(data->SectionIndex)) {
        const int mask = skin->GetMaskIndex(data->SectionIndex, data->SkinSection(), "STATUSPANELMASK");
        // With simple text or no panels, the mask frames the entire bar, including the grip's
        // area, instead of R.
        const bool whole = SimplePanel() || Panels()->Count() == 0;
        if (const TsMaskData* md = MaskAt(manager, mask)) {
            // The panel's transparent corner pixels keep the bar's background under them.
            DrawSkinRect(data->CacheBitmap.get(), whole ? win::RECT{0, 0, Width(), Height()} : R, true,
                         MakeCacheInfo(data->CacheBitmap.get()), *md, 0, true);
        } else if (!whole && Panel != nullptr && Panel->Index() < Panels()->Count() - 1) {
            const int divider = skin->GetSkinIndex("DIVIDER");
            if (skin->IsValidSkinIndex(divider)) {
                const TsMaskData* bm = MaskAt(manager, skin->GetMaskIndex(divider, "DIVIDER", "BORDERSMASK"));
                // The divider is at least 2 wide. With borders adding up to 4 and R.right at 129,
                // x is 126, so it covers pixels 126 to 129, the last four of a panel that ends at
                // 130.
                const int d = std::max(2, bm != nullptr ? bm->WL + bm->WR : 0);
                const int x = R.right - d / 2 - 1;
                const int h = std::max(1, Height() - 2);
                fw::TBitmap strip;
                strip.SetPixelFormat(fw::pf32bit);
                strip.SetSize(d, h);
                // The cache serves as the divider's background, read at the spot where the strip
                // will land, so see-through parts match the bar around them.
                TCacheInfo own;
                own.Bmp = data->CacheBitmap.get();
                own.Ready = true;
                PaintItem(divider, "DIVIDER", own, true, 0, win::RECT{0, 0, d, h}, win::POINT{x, 1}, &strip,
                          manager);
                win::BitBlt(data->CacheBitmap->Canvas()->Handle(), x, 1, d, h, strip.Canvas()->Handle(), 0, 0,
                            win::SRCCOPY);
            }
        }
    }
    if (Panel != nullptr && Panel->Style() == fw::psOwnerDraw && OnDrawPanel) {
        // The handler draws on the bar's own Canvas, so that canvas is pointed at the cache bitmap
        // for the call. The scope guard puts the old handle back before unlocking, on every way
        // out.
        fw::TCanvas* canvas = Canvas();
        canvas->Lock();
        win::HDC saved = canvas->HandleAllocated();
        canvas->SetHandle(data->CacheBitmap->Canvas()->Handle());
        const auto restore = fw::OnScopeExit([&] {
            canvas->SetHandle(saved);
            canvas->Unlock();
        });
        OnDrawPanel(this, Panel, R);
        // An owner-drawn panel gets no text from here.
        return;
    }
    // For a panel at 50-130 on a bar 20 high, R is 51-129 by 1-19, the text area starts as 52-128
    // by 2-18, and these steps make it 54-124 by 2-17.
    text.bottom -= 1;
    text.left += 2;
    text.right -= 4;
    if (Panel != nullptr)
        DoDrawText(Panel->Text(), text, GetStringFlags(this, Panel->Alignment()) | win::DT_END_ELLIPSIS);
    else
        DoDrawText(Text, text, win::DT_LEFT | win::DT_END_ELLIPSIS);
}

void TsStatusBar::DoDrawText(const std::string& Text, win::RECT R, win::UINT Flags) {
    if (Text.empty()) return;
    fw::TCanvas* canvas = skinData_->CacheBitmap->Canvas();
    canvas->Font()->Assign(Font());
    canvas->Brush()->SetStyle(fw::bsClear);
    // DT_VCENTER works only together with DT_SINGLELINE, so the two are added here for every
    // caller.
    mvWriteTextEx(canvas, &Text, Enabled(), R, Flags | win::DT_VCENTER | win::DT_SINGLELINE, skinData_.get(),
                  ControlIsActive(skinData_.get()));
}

void TsStatusBar::PaintGrip() {
    TsCommonData* data = skinData_.get();
    TsSkinManager* manager = data->GetSkinManager();
    TsSkinArrays* skin = SkinOf(manager);
    if (manager == nullptr) return;
    int index = skin->GetMaskIndex("GLOBALINFO", "GRIPIMAGE");
    // The skin-wide grip picture comes first; the bar's own section is searched when that one is
    // not valid. If neither gives a mask, no grip is drawn.
    if (!skin->IsValidImgIndex(index)) index = skin->GetMaskIndex(data->SectionIndex, "FORM", "GRIPIMAGE");
    const TsMaskData* md = MaskAt(manager, index);
    if (md == nullptr) return;
    TCacheInfo own;
    own.Bmp = data->CacheBitmap.get();
    own.Ready = true;
    // Places the picture in the bottom right corner, inside the border. On a bar 300 wide, a
    // picture 16 wide with no border starts at 284.
    DrawSkinGlyph(data->CacheBitmap.get(),
                  win::POINT{Width() - WidthOfImage(*md) - BorderWidth(),
                             Height() - HeightOfImage(*md) - BorderWidth()},
                  0, 1, *md, own);
}

void TsStatusBar::CopyCache(win::HDC DC) {
    CopyWinControlCache(this, skinData_.get(), win::RECT{BorderWidth(), BorderWidth(), Width(), Height()},
                        win::RECT{0, 0, Width(), Height()}, DC, true, 0, 0);
    // The children are painted after the cache, which would otherwise cover them.
    skin::PaintControls(DC, this, skinData_->BackgroundStale, win::POINT{0, 0}, nullptr, true);
}

void TsStatusBar::OurPaintHandler(win::HDC DC) {
    TsCommonData* data = skinData_.get();
    const int saved = win::SaveDC(DC);
    // The caller's DC gets its state back on each return, including the early one during an
    // update.
    const auto restore = fw::OnScopeExit([&] { win::RestoreDC(DC, saved); });
    data->UpdatingFlag = data->GetUpdating();
    if (data->UpdatingFlag) return;
    PrepareCache();
    CopyCache(DC);
    // Comes after the copy, once the bar's new picture is in place.
    SetParentUpdated(this);
    data->BackgroundStale = false;
}

// ---- Messages ----------------------------------------------------------------------------------------

void TsStatusBar::WndProc(fw::TMessage& Message) {
    TsCommonData* data = skinData_.get();
    if (AnswerSkinQuery(Message)) return;
    if (SkinCommandOfMessage(Message) == SKC_PARENTUPDATED && data->AnswerParentUpdated()) return;
    if (Message.Msg == SM_MORVANTCMD) {
        // The message carries its manager in LParam. A command for another manager leaves the
        // switch and goes on through the ordinary path below.
        const bool own = Message.LParam == reinterpret_cast<win::LPARAM>(data->GetSkinManager());
        switch (SkinCommandOfMessage(Message)) {
            case SKC_NEWSKIN:
            case SKC_REFRESH:
                if (!own) break;
                // On a new skin or refresh the broadcast goes out before the bar updates itself.
                // On removal the bar goes first and recreates its window, and the broadcast
                // follows.
                MorvantBroadCast(this, Message);
                CommonWndProc(Message, data);
                data->BackgroundStale = true;
                if (HandleAllocated())
                    win::RedrawWindow(
                        Handle(), nullptr, nullptr,
                        win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW | win::RDW_FRAME);
                return;
            case SKC_REMOVESKIN:
                if (!own) break;
                CommonWndProc(Message, data);
                if (HandleAllocated()) RecreateWnd();
                MorvantBroadCast(this, Message);
                return;
            default:
                break;
        }
    }
    if (!ControlIsReady(this) || !data->Skinned()) {
        fw::TStatusBar::WndProc(Message);
        return;
    }
    switch (Message.Msg) {
        case win::WM_PAINT: {
            // Returning without BeginPaint leaves the update region in place, so the paint stays
            // pending during the animation.
            if (CoreState().InAnimationProcess) return;
            win::PAINTSTRUCT ps{};
            win::HDC paintDC = win::BeginPaint(Handle(), &ps);
            const auto endPaint = fw::OnScopeExit([&] { win::EndPaint(Handle(), &ps); });
            // BeginPaint runs even when the sender supplies a DC in WParam, since it is what
            // clears the update region; the drawing then goes to the sender's DC.
            OurPaintHandler(Message.WParam != 0 ? reinterpret_cast<win::HDC>(Message.WParam) : paintDC);
            Message.Result = 0;
            return;
        }
        case win::WM_ERASEBKGND:
            data->UpdatingFlag = data->GetUpdating();
            // Just an up-to-date cache is copied here. A stale one is left for the paint message,
            // which rebuilds it first.
            if (!data->UpdatingFlag && !data->BackgroundStale && Message.WParam != 0)
                CopyCache(reinterpret_cast<win::HDC>(Message.WParam));
            Message.Result = 1;
            return;
        case win::WM_PRINT:
            data->UpdatingFlag = false;
            if (Message.WParam != 0) OurPaintHandler(reinterpret_cast<win::HDC>(Message.WParam));
            return;
        case win::WM_SIZE:
            // The message still goes on to the framework; the rebuild waits for the next paint.
            data->BackgroundStale = true;
            break;
        default:
            break;
    }
    if (CommonWndProc(Message, data)) return;
    fw::TStatusBar::WndProc(Message);
    // Marked after the framework has handled these messages, so the next PrepareCache draws from
    // the bar's new contents.
    if (Message.Msg == 0x401 || Message.Msg == 0x409 || Message.Msg == 0x40A) data->BackgroundStale = true;
}

void TsStatusBar::Publish(fw::TPublisher<TsStatusBar>& p) {
    p.Object<TsCommonData>("SkinData", &TsStatusBar::SkinData);
}

}  // namespace skin
