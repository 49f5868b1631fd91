/*
 * Paints a group box from a skin by composing it in a cache bitmap: the parent's background behind
 * the caption, then the frame, then the caption box and its text. WndProc offers each message to
 * SkinCommand first, leaves it to the base class while the box is not ready or not skinned, and
 * otherwise hands it to SkinnedWndProc. Paint requests end in PaintToDC, which rebuilds the cache
 * through PrepareCache unless that was already done, and copies it out. The caption is measured on
 * the cache's canvas, so that canvas must carry the control's font at all times.
 */
#include "skin/controls/group_box.h"

#include <algorithm>

#include "framework/rtl/scope_guard.h"
#include "platform/gdi/gdi.h"
#include "skin/controls/container_paint.h"
#include "skin/controls/skinned_control.h"
#include "skin/core/core_state.h"
#include "skin/core/skin_arrays.h"
#include "skin/core/vcl_utils.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/text_paint.h"

namespace skin {

TsGroupBox::TsGroupBox(fw::TComponent* AOwner)
    : fw::TGroupBox(AOwner), skinData_(std::make_unique<TsCommonData>(this, true)) {
    // The box doesn't cover its whole area itself: beside the caption the parent's background
    // shows.
    controlStyle_ &= ~fw::csOpaque;
    skinData_->CtrlCode = 74;
    // A container: its children are told when it paints (SetParentUpdated); redrawn only while
    // showing, on the common path.
    skinData_->ParentUpdated = {
        .Wait = TParentUpdatedAnswer::pwOwn,
        .Redraw = win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW | win::RDW_FRAME,
        .WhileShowing = true,
        .Common = true};
    skinData_->CacheBitmap->Canvas()->Font()->Assign(Font());
    skinData_->Loaded();
}

TsGroupBox::~TsGroupBox() {
    // Marks the box as being destroyed while its members still exist, so that AdjustClientRect and
    // PaintToDC return early if they are called during the teardown.
    Destroying();
}

void TsGroupBox::Loaded() {
    fw::TGroupBox::Loaded();
    // Loading may have changed the font since the constructor copied it, so the copy is renewed
    // once the base class has finished.
    skinData_->CacheBitmap->Canvas()->Font()->Assign(Font());
    skinData_->Loaded();
}

void TsGroupBox::AdjustClientRect(win::RECT& R) {
    if ((ComponentState() & fw::csDestroying) != 0) return;
    fw::TGroupBox::AdjustClientRect(R);
    // The children's area moves with the caption: an offset of 5 starts it 5 pixels lower, a
    // negative one higher.
    R.top += captionYOffset_;
}

void TsGroupBox::SetCaptionLayout(TsCaptionLayout Value) {
    if (Value == captionLayout_) return;
    captionLayout_ = Value;
    // Without a caption the layout has no visible effect, so no repaint is asked for.
    if (!Caption().empty()) skinData_->Invalidate();
}

void TsGroupBox::SetCaptionYOffset(int Value) {
    if (Value == captionYOffset_) return;
    captionYOffset_ = Value;
    // AdjustClientRect depends on the offset, so aligned children must be placed again, even when
    // the caption is empty.
    Realign();
    skinData_->Invalidate();
}

void TsGroupBox::SetCaptionSkin(const std::string& Value) {
    if (Value == captionSkin_) return;
    captionSkin_ = Value;
    skinData_->Invalidate();
}

int TsGroupBox::TextHeight() {
    // The floor of 4 keeps the strip usable when the measured height is tiny: 13 gives 15, and 0
    // gives 6.
    return std::max(4, skinData_->CacheBitmap->Canvas()->TextHeight("W")) + 2;
}

win::RECT TsGroupBox::CaptionRect() {
    // The box is the text width plus 8, kept 6 pixels from the side it is aligned to. In a box 200
    // wide with a text of 60, the left layout spans 6 to 74, the right one 126 to 194 and the
    // centred one 65 to 133.
    const int w = mvTextWidth(skinData_->CacheBitmap->Canvas(), Caption());
    win::RECT r{0, 0, 0, 0};
    if (skinData_->Skinned()) {
        // A positive offset makes the strip taller: 15 with offset 5 spans 0 to 20. A negative one
        // shifts it up at the same height: -4 spans -4 to 11. Without a skin the offset is not
        // used.
        r.bottom = TextHeight() + captionYOffset_;
        if (captionYOffset_ < 0) r.top = captionYOffset_;
    } else {
        r.bottom = TextHeight();
    }
    const bool rtl = UseRightToLeftAlignment();
    // Right-to-left alignment swaps the two sides; the centred layout is not affected.
    const int near = 6, far = Width() - w - 14;
    switch (captionLayout_) {
        case clTopCenter:
            r.left = (Width() - w - 10) / 2;
            break;
        case clTopLeft:
            r.left = rtl ? far : near;
            break;
        case clTopRight:
            r.left = rtl ? near : far;
            break;
    }
    // A caption wider than the control is cut to the control's width instead of starting left of
    // it.
    r.left = std::max(0, static_cast<int>(r.left));
    r.right = std::min(Width(), static_cast<int>(r.left) + w + 8);
    // This widening comes after the limits above, so the left edge can become negative; WriteText
    // allows for that.
    if (r.right - r.left < 2 * kBevelWidth) {
        r.left -= kBevelWidth;
        r.right += kBevelWidth;
    }
    return r;
}

void TsGroupBox::PrepareCache() {
    TsCommonData* data = skinData_.get();
    InitCacheBmp(data);
    const TCacheInfo ci = GetParentCache(data);
    const win::RECT cr = CaptionRect();
    const int stripHeight = cr.bottom - cr.top;
    // The caption strip lies partly above the frame, so it gets the parent's own pixels, taken
    // from where this box lies in the parent's image. If there is no such image, the fallback
    // colour fills it.
    if (ci.Ready && ci.Bmp != nullptr)
        win::BitBlt(data->CacheBitmap->Canvas()->Handle(), 0, 0, Width(), stripHeight,
                    ci.Bmp->Canvas()->Handle(), Left() + ci.X, Top() + ci.Y, win::SRCCOPY);
    else if (Parent() != nullptr)
        FillDC(data->CacheBitmap->Canvas()->Handle(), win::RECT{0, 0, Width(), static_cast<int>(cr.bottom)},
               static_cast<fw::TColor>(ci.FallbackColor));
    // The frame begins halfway down the strip, so the caption sits across its top edge: a strip of
    // 15 puts it at 7. With a negative offset it begins at 0. The same y is added to the parent
    // position below, which keeps the background aligned.
    const int y = captionYOffset_ < 0 ? 0 : stripHeight / 2;
    PaintItem(data, ci, false, 0, win::RECT{0, y, Width(), Height()}, win::POINT{Left(), Top() + y},
              data->CacheBitmap.get(), true);
    // The caption goes on last because its box has to cover part of the frame.
    if (!Caption().empty()) WriteText(cr, ci);
    data->BackgroundStale = false;
}

void TsGroupBox::WriteText(const win::RECT& CR, const TCacheInfo& CI) {
    TsCommonData* data = skinData_.get();
    TsSkinManager* manager = data->GetSkinManager();
    TsSkinArrays* skin = SkinOf(manager);
    fw::TBitmap* cache = data->CacheBitmap.get();
    // A caption box moved above the top edge (negative CaptionYOffset) is painted whole into a
    // scratch image and its visible part copied.
    auto paintBox = [&](const std::string& section, const TCacheInfo& under, int state, win::POINT at) {
        const int index = skin->GetSkinIndex(section);
        // PaintItem draws straight into the cache only when the box starts inside it.
        if (CR.top >= 0 && CR.left >= 0) {
            PaintItem(index, section, under, true, state, CR, at, cache, manager);
            return;
        }
        const int w = CR.right - CR.left, h = CR.bottom - CR.top;
        if (w < 1 || h < 1) return;
        std::unique_ptr<fw::TBitmap> scratch = CreateBmp32(w, h);
        PaintItem(index, section, under, true, state, win::RECT{0, 0, w, h}, at, scratch.get(), manager);
        // BitBlt clips at the bitmap's edge, so with a top of -4 the first four rows are dropped
        // and the rest lands in place.
        win::BitBlt(cache->Canvas()->Handle(), CR.left, CR.top, w, h, scratch->Canvas()->Handle(), 0, 0,
                    win::SRCCOPY);
    };
    // The caption is written in the colours of the section that painted the box behind it.
    std::string boxSection;
    int boxState = 0;
    if (manager != nullptr) {
        if (!captionSkin_.empty()) {
            TCacheInfo own;
            // A caption skin takes this box's own cache, with the frame already in it, as its
            // background. It is also the only caption box that shows the focus.
            own.Bmp = cache;
            own.Ready = true;
            boxSection = captionSkin_;
            boxState = Focused() ? 1 : 0;
            paintBox(captionSkin_, own, boxState, win::POINT{0, 0});
        } else if (CI.Ready) {
            // Without a caption skin the box is painted over the parent's background, so its
            // position is given in the parent's coordinates.
            boxSection = "CHECKBOX";
            paintBox("CHECKBOX", CI, 0,
                     win::POINT{Left() + static_cast<int>(CR.left), Top() + static_cast<int>(CR.top)});
        } else {
            FillDC(cache->Canvas()->Handle(), CR, static_cast<fw::TColor>(CI.FallbackColor));
        }
    }
    // DT_VCENTER works only together with DT_SINGLELINE.
    win::UINT flags = win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE;
    if (UseRightToLeftReading()) flags |= win::DT_RTLREADING;
    const std::string caption = Caption();
    // The section name stays empty when there is no manager, so the skin is not consulted then.
    const int boxIndex = boxSection.empty() ? -1 : skin->GetSkinIndex(boxSection);
    // A custom font, or a section that the skin lacks, falls back to the colours of the box's own
    // skin data.
    if (boxIndex >= 0 && !data->CustomFont())
        mvWriteTextEx(data->CacheBitmap->Canvas(), &caption, true, CR, flags, boxIndex, boxState == 1,
                      manager);
    else
        mvWriteTextEx(data->CacheBitmap->Canvas(), &caption, true, CR, flags, data, false);
}

void TsGroupBox::PaintToDC(win::HDC DC) {
    TsCommonData* data = skinData_.get();
    if (!data->Skinned(true) || (ComponentState() & fw::csDestroying) != 0) return;
    // A hidden box is still painted in the designer.
    if (!Visible() && (ComponentState() & fw::csDesigning) == 0) return;
    // During an animation only the DC registered as the print target is served.
    if (CoreState().InAnimationProcess && DC != data->PrintTarget) return;
    data->UpdatingFlag = data->GetUpdating();
    // While an update is pending nothing is drawn and the cache stays as it is.
    if (data->UpdatingFlag) return;
    if (data->RepaintIfMoved() && Parent() != nullptr) {
        const win::RECT pr = Parent()->ClientRect();
        // Two opposite corners decide whether the box lies wholly in the parent's client area. At
        // Left 0 and Width 100 they are at 1 and 99; PtInRect leaves out the right edge, so a
        // parent 100 wide still contains both.
        const win::POINT a{Left() + 1, Top() + 1}, b{Left() + Width() - 1, Top() + Height() - 1};
        data->Clipped = !(win::PtInRect(&pr, a) && win::PtInRect(&pr, b));
    } else {
        data->Clipped = false;
    }
    // PaintNow means that SKC_SETURGENT has already built the cache, so it isn't built a second
    // time.
    if (!data->PaintNow) PrepareCache();
    PaintCachedContainer(this, data, DC, true);
    // The children are told only after the new image is on the DC, since they may take their
    // background from it.
    SetParentUpdated(this);
}

void TsGroupBox::Paint() {
    if (skinData_->Skinned(true))
        PaintToDC(Canvas()->Handle());
    else
        fw::TGroupBox::Paint();
}

// ---- Messages ----------------------------------------------------------------------------------------

bool TsGroupBox::SkinCommand(fw::TMessage& Message) {
    // These commands name their skin manager in LParam. The box reacts only to its own, but passes
    // the command on in either case, as a child may use another manager.
    const bool own = Message.LParam == reinterpret_cast<win::LPARAM>(skinData_->GetSkinManager());
    switch (SkinCommandOfMessage(Message)) {
        case SKC_NEWSKIN:
            MorvantBroadCast(this, Message);
            if (own) CommonWndProc(Message, skinData_.get());
            return true;
        case SKC_REMOVESKIN:
        case SKC_REFRESH:
            if (own) CommonWndProc(Message, skinData_.get());
            MorvantBroadCast(this, Message);
            // The repaint waits until the children have handled the command too.
            if (own) Repaint();
            return true;
        case SKC_GETBGINFO:
            // For this command LParam points to the record to fill in. Only a box with a caption
            // skin answers here, offering its cache as the background; otherwise the message
            // continues through WndProc.
            if (captionSkin_.empty() || Message.LParam == 0) return false;
            {
                auto& info = *reinterpret_cast<TmvBGInfo*>(Message.LParam);
                info.Bmp = skinData_->CacheBitmap.get();
                info.Offset = win::POINT{0, 0};
                info.AnswerKind = btCache;
            }
            return true;
        default:
            return AnswerPlainSkinCommand(Message, skinData_.get());
    }
}

void TsGroupBox::WndProc(fw::TMessage& Message) {
    if (SkinCommand(Message)) return;
    if (!ControlIsReady(this) || !skinData_->Skinned()) {
        fw::TGroupBox::WndProc(Message);
        // The cache's font is kept current even without a skin, so the caption is measured
        // correctly once one is applied.
        if (Message.Msg == fw::CM_FONTCHANGED) skinData_->CacheBitmap->Canvas()->Font()->Assign(Font());
        return;
    }
    SkinnedWndProc(Message);
}

void TsGroupBox::SkinnedWndProc(fw::TMessage& Message) {
    TsCommonData* data = skinData_.get();
    if (Message.Msg == SM_MORVANTCMD) {
        switch (SkinCommandOfMessage(Message)) {
            case SKC_SETURGENT:
                CommonWndProc(Message, data);
                // Builds the cache ahead of the paint, so PaintToDC can use it as it is.
                if (data->PaintNow) PrepareCache();
                return;
            case SKC_GETUPDATING:
                Message.Result = (data->BackgroundStale || data->GetUpdating()) ? 1 : 0;
                return;
            default:
                CommonMessage(Message, data);
                return;
        }
    }
    switch (Message.Msg) {
        case win::WM_MOVE:
            // A flag that is already set survives the move; only PrepareCache clears it.
            data->BackgroundStale = data->BackgroundStale || data->RepaintIfMoved();
            break;
        case win::WM_WINDOWPOSCHANGED:
        case fw::CM_VISIBLECHANGED:
            // Size, position or visibility may have changed, so the cached background can't be
            // relied on; the message still goes on to the common and base handling below.
            data->BackgroundStale = true;
            break;
        case win::WM_SETFOCUS:
        case win::WM_KILLFOCUS:
            fw::TGroupBox::WndProc(Message);
            return;
        case win::WM_PAINT: {
            win::PAINTSTRUCT ps{};
            win::HDC paintDC = win::BeginPaint(Handle(), &ps);
            // EndPaint must follow BeginPaint even when PaintToDC returns early or throws; the
            // guard sees to that.
            const auto endPaint = fw::OnScopeExit([&] { win::EndPaint(Handle(), &ps); });
            // A DC handed over in WParam takes precedence over the one from BeginPaint.
            PaintToDC(Message.WParam != 0 ? reinterpret_cast<win::HDC>(Message.WParam) : paintDC);
            Message.Result = 0;
            return;
        }
        case win::WM_PRINT:
            data->UpdatingFlag = false;
            PaintToDC(reinterpret_cast<win::HDC>(Message.WParam));
            return;
        case win::WM_ERASEBKGND:
            // Reporting the background as erased stops Windows from clearing it before the paint,
            // which would flicker. In the designer the base class still handles the message.
            Message.Result = 1;
            if ((ComponentState() & fw::csDesigning) != 0) fw::TGroupBox::WndProc(Message);
            return;
        case fw::CM_TEXTCHANGED:
            data->Invalidate();
            return;
        case fw::CM_FONTCHANGED:
            fw::TGroupBox::WndProc(Message);
            // The base class goes first, then the cache takes over the new font before the repaint
            // measures the caption with it.
            data->CacheBitmap->Canvas()->Font()->Assign(Font());
            if (!Caption().empty()) data->Invalidate();
            return;
        default:
            break;
    }
    CommonWndProc(Message, data);
    fw::TGroupBox::WndProc(Message);
}

void TsGroupBox::Publish(fw::TPublisher<TsGroupBox>& p) {
    p.Enum("CaptionLayout", {"clTopLeft", "clTopCenter", "clTopRight"}, &TsGroupBox::CaptionLayout,
           &TsGroupBox::SetCaptionLayout)
        .SetDefault(clTopLeft);
    p.Int("CaptionYOffset", &TsGroupBox::CaptionYOffset, &TsGroupBox::SetCaptionYOffset).SetDefault(0);
    // SkinData is published without a setter: the box keeps the object made in its constructor.
    p.Object<TsCommonData>("SkinData", &TsGroupBox::SkinData);
    p.Str("CaptionSkin", &TsGroupBox::CaptionSkin, &TsGroupBox::SetCaptionSkin);
}

}  // namespace skin
