/*
 * Draws a progress value as text, bar, pie or needle, either in flat colours or from the active
 * skin. Property setters change a field and ask for a repaint; Paint then composes the whole
 * picture off screen and copies it out in one step. The skinned route builds the skin state's
 * cache bitmap, copies it to the canvas and frees it, so preparing the cache must come before each
 * copy. A timer takes the same route to move a band of light along the bar. Skin messages start
 * and stop that timer and drop the bar picture kept between paints.
 */
#include "skin/controls/gauge.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "framework/rtl/streams.h"
#include "framework/rtl/sysutils.h"
#include "framework/rtl/typinfo.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/resources.h"
#include "skin/controls/skinned_control.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/messages.h"
#include "skin/core/skin_arrays.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/cache_paint.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/mask_paint.h"
#include "skin/graphics/png_graphic.h"
#include "skin/graphics/text_paint.h"

namespace skin {

namespace {

constexpr int kGaugeCtrlCode = 161;
// DT_VCENTER takes effect only together with DT_SINGLELINE, and DT_NOPREFIX keeps an ampersand in
// the suffix from turning into an underline.
constexpr win::UINT kTextFlags = win::DT_VCENTER | win::DT_SINGLELINE | win::DT_NOPREFIX;

// Rounding to nearest, ties to even.
int RoundEven(double v) {
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(v));
}

// Black matters here because the classic painting combines bitmaps by exclusive or: a zero pixel
// leaves its counterpart unchanged, so whatever is not drawn on such a bitmap has no effect.
std::unique_ptr<fw::TBitmap> BlackBitmap(int W, int H) {
    auto b = std::make_unique<fw::TBitmap>();
    b->SetPixelFormat(fw::pf32bit);
    b->SetSize(W, H);
    win::PatBlt(b->Canvas()->Handle(), 0, 0, W, H, win::BLACKNESS);
    return b;
}

}  // namespace

void RegisterGauge() {
    fw::RegisterClasses<TsGauge>();
}

// Leaves the timer stopped even though animated_ starts as true; Loaded, SetAnimated or the
// gauge's own SKC_REFRESH starts it later.
TsGauge::TsGauge(fw::TComponent* AOwner)
    : fw::TGraphicControl(AOwner), skinData_(std::make_unique<TsCommonData>(this, false)) {
    animTimer_ = new fw::TTimer(this);
    animTimer_->SetEnabled(false);
    animTimer_->SetInterval(kTimerInterval);
    animTimer_->OnTimer = fw::TNotifyEvent(this, &TsGauge::TimerAction);
    // One more than the delay, so the first tick finds the waiting time over and begins a sweep at
    // once.
    lightTime_ = AnimLongDelay + 1;
    skinData_->CtrlCode = kGaugeCtrlCode;
    skinData_->ParentUpdated = {TParentUpdatedAnswer::pwParent};
    controlStyle_ |= fw::csOpaque;
    SetBounds(Left(), Top(), 120, 30);
    skinData_->Loaded();
}

TsGauge::~TsGauge() {
    // The timer is a component owned by the gauge, so it outlives this class's own members and is
    // freed by the base class. Stopping it here keeps a tick from reaching skinData_ once that is
    // gone.
    Destroying();
    if (animTimer_ != nullptr) animTimer_->SetEnabled(false);
}

void TsGauge::Loaded() {
    fw::TGraphicControl::Loaded();
    skinData_->Loaded();
    // Runs only outside the form designer. No test for a skin is needed, since TimerAction stops
    // the timer itself when it finds the gauge unskinned.
    if (RunTime() && animated_ && !animTimer_->Enabled()) animTimer_->SetEnabled(true);
}

// Computed in 64 bits because both the distance between the limits and the product with 100 can
// exceed an int. The division drops the fraction: 2 in a range of 0 to 3 gives 200 / 3 = 66. Equal
// or crossed limits give 0, which also avoids a division by zero.
int TsGauge::GetPercentDone() const {
    const long long range = static_cast<long long>(maxValue_) - minValue_;
    if (range <= 0) return 0;
    return static_cast<int>((static_cast<long long>(progress_) - minValue_) * 100 / range);
}

// The suffix follows in both modes. With limits 0 and 200 and a progress of 50, the text is "25%"
// with calcPercents_ and "50%" without it.
std::string TsGauge::DisplayText() const {
    return std::to_string(calcPercents_ ? GetPercentDone() : progress_) + suffix_;
}

// Longer bars get larger steps, so that a sweep still ends before the next one is due. A bar of
// 1000 pixels gives 44000 / 2222 = 19.8, rounded to 20; up to 782 pixels the lower limit of 15
// applies.
int TsGauge::AnimStep() const {
    return std::max(15, RoundEven(static_cast<double>(BarLength()) * 44 / AnimLongDelay));
}

void TsGauge::SetProgress(int Value) {
    // The upper bound is raised to at least minValue_ because std::clamp is undefined for crossed
    // bounds, and the limits may be crossed while a form description is loading.
    const int v = std::clamp(Value, minValue_, std::max(minValue_, maxValue_));
    if (v == progress_) return;
    const int before = GetPercentDone();
    progress_ = v;
    // Repainting depends on the whole percentage, while OnChange follows each change of the value.
    // With limits 0 and 1000, going from 470 to 475 stays at 47 percent, so the event fires
    // without a repaint.
    if (before != GetPercentDone()) {
        if (!CoreState().RestrictDrawing) skinData_->BackgroundStale = true;
        Refresh();
    }
    OnChange(this);
}

void TsGauge::AddProgress(int Value) {
    // The sum is formed in 64 bits and cut to the int range before SetProgress applies the gauge's
    // own limits, so a large step cannot wrap round. With a maximum of 100, adding 20 to 90 ends
    // at 100.
    const long long v = static_cast<long long>(progress_) + Value;
    SetProgress(static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)));
    Refresh();
}

void TsGauge::SetMinValue(int Value) {
    if (Value == minValue_) return;
    // Crossed limits are accepted while loading because properties arrive one at a time: a minimum
    // of 200 may be set while the maximum is still 100 and its final value is yet to come.
    if (Value > maxValue_ && !HasState(fw::csLoading))
        throw fw::EInvalidOperation(fw::Format("Value must be between %d and %d",
                                               {-2147483647, static_cast<long long>(maxValue_) - 1}));
    minValue_ = Value;
    // The field is written directly, so pulling the value up to the new minimum does not fire
    // OnChange.
    if (progress_ < Value) progress_ = Value;
    Refresh();
}

void TsGauge::SetMaxValue(int Value) {
    if (Value == maxValue_) return;
    // Same exception for loading as in SetMinValue: a new maximum may arrive before the minimum
    // that belongs to it.
    if (Value < minValue_ && !HasState(fw::csLoading))
        throw fw::EInvalidOperation(fw::Format("Value must be between %d and %d",
                                               {static_cast<long long>(minValue_) + 1, 2147483647}));
    maxValue_ = Value;
    if (progress_ > Value) progress_ = Value;
    Refresh();
}

void TsGauge::SetAnimated(bool Value) {
    if (animated_ == Value) return;
    animated_ = Value;
    if (RunTime()) {
        // Switching changes how a vertical bar is painted and which section it takes by default,
        // so the kept fill is dropped along with the change of the timer.
        tmpProgressBmp_.reset();
        animTimer_->SetEnabled(Value);
    }
}

void TsGauge::SetGaugeKind(TsGaugeKind Value) {
    if (kind_ == Value) return;
    kind_ = Value;
    Refresh();
}

void TsGauge::SetShowText(bool Value) {
    if (showText_ == Value) return;
    showText_ = Value;
    Refresh();
}

void TsGauge::SetBorderStyle(fw::TBorderStyle Value) {
    if (borderStyle_ == Value) return;
    borderStyle_ = Value;
    Refresh();
}

void TsGauge::SetBackColor(fw::TColor Value) {
    if (backColor_ == Value) return;
    backColor_ = Value;
    Refresh();
}

void TsGauge::SetForeColor(fw::TColor Value) {
    if (foreColor_ == Value) return;
    foreColor_ = Value;
    Repaint();
}

void TsGauge::SetSuffix(const std::string& Value) {
    if (suffix_ == Value) return;
    suffix_ = Value;
    skinData_->Invalidate();
}

void TsGauge::SetCalcPercents(bool Value) {
    if (calcPercents_ == Value) return;
    calcPercents_ = Value;
    skinData_->Invalidate();
}

void TsGauge::SetProgressSkin(const std::string& Value) {
    if (progressSkin_ == Value) return;
    progressSkin_ = Value;
    skinData_->BackgroundStale = true;
    Repaint();
}

// ---- Messages ----------------------------------------------------------------------------------------

void TsGauge::WndProc(fw::TMessage& Message) {
    // The gauge's own skin changes are handled before the test for readiness below, so the skin
    // state follows them even when the control cannot paint yet. Commands that do not return here
    // go on to CommonMessage, and from there to the base class if it does not consume them.
    if (Message.Msg == SM_MORVANTCMD) {
        const int cmd = SkinCommandOfMessage(Message);
        const bool own = IsOwnSkinChange(Message, skinData_.get());
        if (own && cmd == SKC_NEWSKIN) {
            CommonMessage(Message, skinData_.get());
            return;
        }
        if (own && cmd == SKC_REMOVESKIN) {
            // The sweep has no meaning without a skin, and the kept fill came from the skin being
            // removed. Both go before the repaint, which then takes the classic route if the gauge
            // is no longer skinned.
            if (animated_) animTimer_->SetEnabled(false);
            tmpProgressBmp_.reset();
            CommonMessage(Message, skinData_.get());
            Repaint();
            return;
        }
        if (own && cmd == SKC_REFRESH) {
            tmpProgressBmp_.reset();
            CommonMessage(Message, skinData_.get());
            Repaint();
            // Restarts the sweep after a removed skin or after TimerAction stopped the timer for
            // want of one.
            if (RunTime() && animated_) animTimer_->SetEnabled(true);
            return;
        }
        // Answered here, before the gauge asks whether it is ready and skinned.
        if (cmd == SKC_PARENTUPDATED && skinData_->AnswerParentUpdated()) return;
        // Answered with 1 whether or not a skin is active at the moment.
        if (cmd == SKC_ISSKINNED) {
            Message.Result = 1;
            return;
        }
    }
    // A nonzero result reports the background as erased. The skinned picture covers the full
    // rectangle, so erasing first would only cause flicker.
    if (Message.Msg == win::WM_ERASEBKGND && skinData_->Skinned()) {
        Message.Result = 1;
        return;
    }
    if (ControlIsReady(this) && skinData_->Skinned() && CommonMessage(Message, skinData_.get())) return;
    fw::TGraphicControl::WndProc(Message);
}

// ---- Painting ----------------------------------------------------------------------------------------

void TsGauge::Paint() {
    // An empty gauge has nothing to show, and the bitmaps below need a real size.
    if (Width() <= 0 || Height() <= 0) return;
    if (skinData_->Skinned()) {
        if (skinData_->GetUpdating()) {
            Canvas()->SetPixel(0, 0, sFuchsia);
            return;
        }
        PrepareCache();
        CopyCacheToCanvas();
        return;
    }
    auto b = BlackBitmap(Width(), Height());
    win::RECT r = ClientRect();
    // No border is drawn as such: shrinking the rectangle by one pixel leaves the black edge of
    // the bitmap visible around the gauge.
    if (borderStyle_ == fw::bsSingle) win::InflateRect(&r, -1, -1);
    auto f = BlackBitmap(Width(), Height());
    switch (kind_) {
        case gkText:
            PaintAsNothing(f.get(), r);
            break;
        case gkHorizontalBar:
        case gkVerticalBar:
            PaintAsBar(f.get(), r);
            break;
        case gkPie:
            PaintAsPie(f.get(), r);
            break;
        case gkNeedle:
            PaintAsNeedle(f.get(), r);
            break;
    }
    // Exclusive or onto an all-black bitmap gives the drawn picture unchanged. The copy mode is
    // set back afterwards so that later drawing on this canvas copies normally.
    b->Canvas()->SetCopyMode(fw::cmSrcInvert);
    b->Canvas()->Draw(0, 0, f.get());
    b->Canvas()->SetCopyMode(fw::cmSrcCopy);
    if (showText_) PaintAsText(b.get(), r);
    Canvas()->SetCopyMode(fw::cmSrcCopy);
    Canvas()->Draw(0, 0, b.get());
}

void TsGauge::CopyCacheToCanvas() {
    // Corners are adjusted on the cache before the copy, so the canvas receives the finished
    // picture in a single step.
    UpdateCorners(skinData_.get(), 0);
    fw::TBitmap* cache = skinData_->CacheBitmap.get();
    if (cache != nullptr)
        win::BitBlt(Canvas()->Handle(), 0, 0, Width(), Height(), cache->Canvas()->Handle(), 0, 0,
                    win::SRCCOPY);
    // Freed after each use, so the next paint or timer tick has to run PrepareCache again.
    skinData_->CacheBitmap.reset();
}

// Fills the background only. The value itself comes from PaintAsText, so a text gauge with
// ShowText off shows an empty box.
void TsGauge::PaintAsNothing(fw::TBitmap* Bmp, const win::RECT& R) {
    Bmp->Canvas()->Brush()->SetColor(backColor_);
    Bmp->Canvas()->FillRect(R);
}

void TsGauge::PaintAsBar(fw::TBitmap* Bmp, const win::RECT& R) {
    fw::TCanvas* c = Bmp->Canvas();
    // Both sizes are one more than the rectangle's. A bordered gauge of 120 by 30 has a rectangle
    // from (1, 1) to (119, 29), giving w = 119 and h = 29; at 47 percent a horizontal bar is 47 *
    // 119 / 100 = 55 pixels long.
    const int w = R.right - R.left + 1;
    const int h = R.bottom - R.top + 1;
    c->Brush()->SetColor(backColor_);
    c->FillRect(R);
    c->Pen()->SetColor(foreColor_);
    c->Pen()->SetWidth(1);
    c->Brush()->SetColor(foreColor_);
    if (kind_ == gkHorizontalBar) {
        const int p = std::min(GetPercentDone() * w / 100, w);
        if (p < 1) return;
        c->FillRect(win::RECT{R.left, R.top, R.left + p, R.top + h});
    } else {
        int p = GetPercentDone() * h / 100;
        // Keeps the top of a full bar below row 0. With h = 29 a full bar is cut to 28 and runs
        // from row 1 to row 28, the inside of a bordered gauge.
        if (p >= h) p = h - 1;
        c->FillRect(win::RECT{R.left, h - p, R.left + w, h});
    }
}

void TsGauge::PaintAsPie(fw::TBitmap* Bmp, const win::RECT& R) {
    fw::TCanvas* c = Bmp->Canvas();
    // w and h also serve as the right and bottom coordinates of the ellipse. In a bordered gauge
    // 120 wide the rectangle runs from 1 to 119, so 118 + 1 gives 119, its right edge.
    const int extra = borderStyle_ == fw::bsSingle ? 1 : 0;
    const int w = R.right - R.left + extra;
    const int h = R.bottom - R.top + extra;
    c->Brush()->SetColor(Color());
    c->FillRect(R);
    c->Brush()->SetColor(backColor_);
    c->Pen()->SetColor(foreColor_);
    c->Pen()->SetWidth(1);
    c->Ellipse(R.left, R.top, w, h);
    // At 0 percent both radial points would be the top of the ellipse, and GDI draws a complete
    // ellipse for equal points. The same effect is what fills the pie at 100 percent.
    if (GetPercentDone() > 0) {
        c->Brush()->SetColor(foreColor_);
        // The angle is chosen so that 0 percent lies at the top and the value runs clockwise: 25
        // percent gives pi, which is the point at the right edge, halfway down. GDI draws
        // counterclockwise, so the arc starts at the value and ends at the top.
        const double a = (GetPercentDone() / 50.0 + 0.5) * std::numbers::pi;
        c->Pie(R.left, R.top, w, h, RoundEven((1 - std::cos(a)) * (w / 2)),
               RoundEven((1 - std::sin(a)) * (h / 2)), w / 2, 0);
    }
}

void TsGauge::PaintAsNeedle(fw::TBitmap* Bmp, const win::RECT& R) {
    fw::TCanvas* c = Bmp->Canvas();
    const int extra = borderStyle_ == fw::bsSingle ? 1 : 0;
    const int w = R.right - R.left + extra;
    const int h = R.bottom - R.top + extra;
    c->Brush()->SetColor(Color());
    c->FillRect(R);
    c->Brush()->SetColor(backColor_);
    c->Pen()->SetColor(foreColor_);
    c->Pen()->SetWidth(1);
    // The ellipse is about twice as high as the gauge, so its centre lies on the bottom edge and
    // only the upper half shows. The radial points go from right to left because GDI draws
    // counterclockwise.
    c->Pie(R.left, R.top, w, 2 * h - 1, R.left + w, R.bottom - 1, R.left, R.bottom - 1);
    c->MoveTo(R.left, R.bottom);
    c->LineTo(R.left + w, R.bottom);
    if (GetPercentDone() > 0) {
        // The needle swings over half a turn: a small value points to the left, 50 percent
        // straight up and 100 percent to the right. In a gauge 120 wide, 50 percent ends at x =
        // 60, y = 0.
        const double a = GetPercentDone() / 100.0 * std::numbers::pi;
        c->MoveTo(Width() / 2, R.bottom - 1);
        c->LineTo(RoundEven((1 - std::cos(a)) * (Width() / 2)),
                  RoundEven((1 - std::sin(a)) * (R.bottom - 1)));
    }
}

void TsGauge::PaintAsText(fw::TBitmap* Bmp, const win::RECT& R) {
    auto t = BlackBitmap(Bmp->Width(), Bmp->Height());
    fw::TCanvas* c = t->Canvas();
    c->Font()->Assign(Font());
    // White flips all colour bits under the exclusive or below, so black text appears on a white
    // background and white text on a black bar, even within one letter. The clear brush keeps the
    // area around the letters black and therefore without effect.
    c->Font()->SetColor(0xFFFFFF);
    c->Brush()->SetStyle(fw::bsClear);
    const std::string text = DisplayText();
    const int x = (R.right - R.left - c->TextWidth(text) + 1) / 2;
    const int y = (R.bottom - R.top - c->TextHeight(text) + 1) / 2;
    c->TextRect(R, x, y, text);
    Bmp->Canvas()->SetCopyMode(fw::cmSrcInvert);
    Bmp->Canvas()->Draw(0, 0, t.get());
    Bmp->Canvas()->SetCopyMode(fw::cmSrcCopy);
}

// Composes the skinned picture from the bottom up: what the parent shows beneath, the gauge's
// section, then text and shape. If the section reserves its frame and the gauge is a bar, the
// frame is held back and drawn last; otherwise the section is painted complete and the shape goes
// over it.
void TsGauge::PrepareCache() {
    InitCacheBmp(skinData_.get());
    const TCacheInfo ci = GetParentCache(skinData_.get());
    const win::RECT r{0, 0, Width(), Height()};
    if (GaugeReserved() && (kind_ == gkHorizontalBar || kind_ == gkVerticalBar)) {
        // The section's frame lies over the bar.
        PaintItemBG(skinData_.get(), ci, 0, r, win::POINT{Left(), Top()}, skinData_->CacheBitmap.get());
        SkinPaintBody(r);
        TsSkinManager* manager = skinData_->GetSkinManager();
        TsSkinArrays* skin = SkinOf(manager);
        if (manager != nullptr && skin->IsValidImgIndex(skinData_->BorderMaskIndex))
            DrawSkinRect(skinData_->CacheBitmap.get(), r, true, ci, *skin->MaskAt(skinData_->BorderMaskIndex),
                         0, true, manager);
    } else {
        PaintItem(skinData_.get(), ci, true, 0, r, win::POINT{Left(), Top()}, skinData_->CacheBitmap.get(),
                  false);
        SkinPaintBody(r);
    }
    skinData_->BackgroundStale = false;
}

void TsGauge::SkinPaintBody(const win::RECT& R) {
    // For bars the text goes first on purpose: the fill covers part of it, and SkinPaintAsBar
    // writes the same text on the fill in the progress section's look. The text thus changes its
    // look exactly at the edge of the bar.
    if (showText_) SkinPaintAsText(R);
    switch (kind_) {
        case gkHorizontalBar:
        case gkVerticalBar:
            SkinPaintAsBar(R);
            break;
        case gkPie:
            SkinPaintAsPie(R);
            break;
        case gkNeedle:
            SkinPaintAsNeedle(R);
            break;
        case gkText:
            break;
    }
}

void TsGauge::SkinPaintAsText(const win::RECT& R) {
    fw::TCanvas* c = skinData_->CacheBitmap->Canvas();
    c->Font()->Assign(Font());
    c->Pen()->SetStyle(fw::psInsideFrame);
    c->Brush()->SetStyle(fw::bsClear);
    const std::string text = DisplayText();
    mvWriteTextEx(c, &text, Enabled(), R, GetStringFlags(this, win::DT_CENTER) | kTextFlags, skinData_.get(),
                  false);
}

void TsGauge::SkinPaintAsBar(const win::RECT& R) {
    TsSkinManager* manager = skinData_->GetSkinManager();
    TsSkinArrays* skin = SkinOf(manager);
    if (manager == nullptr) return;
    const bool vertical = kind_ == gkVerticalBar;
    std::string section = progressSkin_;
    // An animated vertical bar is worked horizontally and turned, so it takes the horizontal
    // section from the start. A still one prefers the vertical section and falls back below if the
    // skin has none. A section named in ProgressSkin has no fallback: if it is missing, no bar is
    // drawn.
    if (section.empty()) section = vertical && !animated_ ? "PROGRESSV" : "PROGRESSH";
    int idx = skin->GetSkinIndex(section);
    bool fellBack = false;
    if (vertical && idx < 0 && progressSkin_.empty() && section != "PROGRESSH") {
        section = "PROGRESSH";
        idx = skin->GetSkinIndex(section);
        fellBack = true;
    }
    if (idx < 0) return;
    const std::string text = DisplayText();
    const win::UINT flags = GetStringFlags(this, win::DT_CENTER) | kTextFlags;
    const int rw = R.right - R.left, rh = R.bottom - R.top;
    fw::TBitmap* cache = skinData_->CacheBitmap.get();
    if (vertical && !animated_ && !fellBack) {
        // The upright case, for a still vertical bar with its own section. The cache as painted so
        // far is the background for the fill. A gauge 30 high at 47 percent gets p = 14, so the
        // fill covers rows 16 to 29.
        const TCacheInfo ci = MakeCacheInfo(cache, 0, 0);
        const int p = std::min(GetPercentDone() * rh / 100, rh);
        if (p <= 0) return;
        const win::RECT fill{R.left, Height() - p, R.right, R.bottom};
        std::unique_ptr<fw::TBitmap> bmp = CreateBmp32(rw, fill.bottom - fill.top);
        PaintItem(idx, section, ci, true, 0, win::RECT{0, 0, bmp->Width(), bmp->Height()},
                  win::POINT{fill.left, fill.top}, bmp.get(), manager);
        if (showText_) {
            win::RECT tr = R;
            // Moves the text rectangle into the fill's coordinates, so this copy of the text lies
            // exactly over the one already in the cache.
            win::OffsetRect(&tr, 0, -fill.top);
            bmp->Canvas()->Font()->Assign(Font());
            WriteTextEx(bmp->Canvas(), &text, Enabled(), tr, flags, idx, false, manager);
        }
        win::BitBlt(cache->Canvas()->Handle(), fill.left, fill.top, bmp->Width(), bmp->Height(),
                    bmp->Canvas()->Handle(), 0, 0, win::SRCCOPY);
        return;
    }
    // Worked horizontally: a vertical bar is turned a quarter clockwise, filled and turned back.
    std::unique_ptr<fw::TBitmap> rotated;
    TCacheInfo ci = MakeCacheInfo(cache, 0, 0);
    int length = rw, thickness = rh;
    if (vertical) {
        // Released from its owner because the bitmap is handed to MakeRotated90; it is neither
        // used nor freed here afterwards. The clockwise turn brings the bottom of the gauge to the
        // left, where a horizontal fill begins.
        fw::TBitmap* copy = CreateBmp32(rw, rh).release();
        win::BitBlt(copy->Canvas()->Handle(), 0, 0, rw, rh, cache->Canvas()->Handle(), R.left, R.top,
                    win::SRCCOPY);
        rotated.reset(MakeRotated90(copy, true, true));
        if (!rotated) return;
        ci = MakeCacheInfo(rotated.get(), 0, 0);
        length = rh;
        thickness = rw;
    }
    const int p = std::min(GetPercentDone() * length / 100, length);
    if (p <= 0) return;
    const bool reserved = GaugeReserved();
    std::unique_ptr<fw::TBitmap> fill = CreateBmp32(p, thickness);
    const win::RECT whole{0, 0, p, thickness};
    // The light band's place in the fill and, with an "LRGN" mask of the progress section, the mask
    // that limits it.
    win::RECT lightRect{}, dst{};
    std::unique_ptr<fw::TBitmap> lightMask;
    // The band's left edge is at animPos_. Before the first sweep that is 9999, beyond a bar of
    // ordinary length, so no light is mixed in.
    bool lit = animated_ && animPos_ < kAnimSize + p;
    if (lit) {
        const int lightHeight = vertical ? Width() : Height();
        // The picture depends on the bar's thickness and is rebuilt after a resize. If it cannot
        // be loaded, light_ stays null and the bar is painted without light.
        if (!light_ || light_->Width() != kAnimSize || light_->Height() != lightHeight) UpdateLighting();
        lit = light_ != nullptr;
    }
    if (lit) {
        lightRect = win::RECT{0, 0, light_->Width(), light_->Height()};
        win::OffsetRect(&lightRect, animPos_, 0);
        if (!win::IntersectRect(&dst, &lightRect, &whole)) dst = win::RECT{};
        if (!reserved && !win::IsRectEmpty(&dst)) {
            const int mi = skin->GetMaskIndex(idx, section, "LRGN");
            if (skin->IsValidImgIndex(mi)) {
                lightMask = CreateBmp32(p, thickness);
                // White to begin with, so pixels the mask leaves untouched take no light.
                win::PatBlt(lightMask->Canvas()->Handle(), 0, 0, p, thickness, win::WHITENESS);
                DrawSkinRect(lightMask.get(), whole, true, TCacheInfo{}, *skin->MaskAt(mi), 0, false,
                             manager);
            }
        }
    }
    // The fill itself, kept for the next paint while its size stays.
    if (tmpProgressBmp_ && tmpProgressBmp_->Width() == p && tmpProgressBmp_->Height() == thickness) {
        // Saves painting the section on each tick. Only the size is compared here; SetAnimated,
        // SKC_REMOVESKIN and SKC_REFRESH drop the picture.
        win::BitBlt(fill->Canvas()->Handle(), 0, 0, p, thickness, tmpProgressBmp_->Canvas()->Handle(), 0, 0,
                    win::SRCCOPY);
    } else {
        const win::POINT at = vertical ? win::POINT{0, 0} : win::POINT{R.left, R.top};
        // With a reserved frame only the background of the progress section is painted, since
        // PrepareCache lays the gauge's border over the bar afterwards.
        if (reserved)
            PaintItemBG(idx, section, ci, 0, whole, at, fill.get(), manager);
        else
            PaintItem(idx, section, ci, true, 0, whole, at, fill.get(), manager);
        // Stored before light and text are added, so the next tick can start from a plain fill.
        if (!tmpProgressBmp_) tmpProgressBmp_ = CreateBmp32(p, thickness);
        tmpProgressBmp_->SetSize(p, thickness);
        win::BitBlt(tmpProgressBmp_->Canvas()->Handle(), 0, 0, p, thickness, fill->Canvas()->Handle(), 0, 0,
                    win::SRCCOPY);
    }
    if (lit && !win::IsRectEmpty(&dst)) {
        // While the band is still entering, its left part is cut off. At animPos_ = -285 and p =
        // 56 the visible part is 0 to 15, taken from columns 285 to 300 of the band; at animPos_ =
        // 20 it is 20 to 56, taken from columns 0 to 36.
        const int srcLeft = lightRect.left < 0 ? -lightRect.left : 0;
        const win::RECT src{srcLeft, 0, srcLeft + (dst.right - dst.left), dst.bottom - dst.top};
        if (lightMask) {
            // The light laid out in the fill's coordinates, mixed in where the mask is dark.
            std::unique_ptr<fw::TBitmap> slice = CreateBmp32(p, thickness);
            win::BitBlt(slice->Canvas()->Handle(), dst.left, dst.top, dst.right - dst.left,
                        dst.bottom - dst.top, light_->Canvas()->Handle(), src.left, src.top, win::SRCCOPY);
            SumByMaskWith32(fill.get(), slice.get(), lightMask.get(), dst);
        } else {
            CopyBmp32(dst, src, fill.get(), light_.get(), TCacheInfo{}, false, fw::clNone, 0, false);
        }
    }
    if (vertical) {
        fw::TBitmap* turned = fill.release();
        // Turned back before the text is written, so that the text stands upright.
        fill.reset(MakeRotated90(turned, false, true));
        if (!fill) return;
        if (showText_) {
            win::RECT tr = R;
            // Same shift as in the upright case: with a height of 30 and p = 14 the text moves up
            // by 16, the row where the fill begins.
            win::OffsetRect(&tr, 0, p - Height());
            fill->Canvas()->Font()->Assign(Font());
            WriteTextEx(fill->Canvas(), &text, Enabled(), tr, flags, idx, false, manager);
        }
        win::BitBlt(cache->Canvas()->Handle(), 0, Height() - p, fill->Width(), p, fill->Canvas()->Handle(), 0,
                    0, win::SRCCOPY);
        return;
    }
    if (showText_) {
        // The bitmap is only p wide, so the text is cut at the end of the bar and continues in the
        // copy already in the cache.
        fill->Canvas()->Font()->Assign(Font());
        WriteTextEx(fill->Canvas(), &text, Enabled(), R, flags, idx, false, manager);
    }
    win::BitBlt(cache->Canvas()->Handle(), R.left, R.top, p, thickness, fill->Canvas()->Handle(), 0, 0,
                win::SRCCOPY);
}

bool TsGauge::GaugeReserved() const {
    TsSkinArrays* manager = SkinOf(skinData_->GetSkinManager());
    return manager != nullptr && manager->IsValidSkinIndex(skinData_->SectionIndex) &&
           manager->SectionAt(skinData_->SectionIndex)->ReservedBoolean;
}

void TsGauge::UpdateLighting() {
    // "MVGL": a white band whose alpha rises over its first third, holds, and falls over its last.
    TPNGGraphic png;
    try {
        fw::TResourceStream stream(win::ProgramInstance(), "MVGL", win::RT_RCDATA);
        png.LoadFromStream(&stream);
    } catch (const fw::Exception&) {
        // A null band tells SkinPaintAsBar to go without light; a later paint during a sweep tries
        // to load it again.
        light_.reset();
        return;
    }
    const int thickness = kind_ == gkVerticalBar ? Width() : Height();
    if (!light_) light_ = CreateBmp32(kAnimSize, thickness);
    light_->SetSize(kAnimSize, thickness);
    int srcY = 0;
    if (png.Height() > Height()) {
        // Skips rows at the top of a picture higher than the gauge, unless that would be too many.
        // For a horizontal gauge 30 high, a picture 40 high gives srcY = 6, which stays; one 100
        // high gives 36, and as 30 - 72 is negative the whole picture is used.
        srcY = (png.Height() - thickness) / 2 + 1;
        if (light_->Height() - 2 * srcY < 0) srcY = 0;
    }
    win::StretchBlt(light_->Canvas()->Handle(), 0, 0, light_->Width(), light_->Height(),
                    png.Canvas()->Handle(), 0, srcY, png.Width(), png.Height() - srcY, win::SRCCOPY);
}

void TsGauge::SkinPaintAsPie(const win::RECT& R) {
    fw::TCanvas* c = skinData_->CacheBitmap->Canvas();
    const int w = R.right - R.left, h = R.bottom - R.top;
    c->Pen()->SetWidth(1);
    // Brush and pen styles are set again because SkinPaintAsText leaves a clear brush and another
    // pen style on the same canvas.
    c->Brush()->SetStyle(fw::bsSolid);
    c->Pen()->SetStyle(fw::psSolid);
    c->Pen()->SetColor(foreColor_);
    c->Ellipse(R.left, R.top, w, h);
    if (GetPercentDone() > 0) {
        c->Brush()->SetColor(foreColor_);
        const double a = (GetPercentDone() / 50.0 + 0.5) * std::numbers::pi;
        c->Pie(R.left, R.top, w, h, RoundEven((1 - std::cos(a)) * (w / 2)),
               RoundEven((1 - std::sin(a)) * (h / 2)), w / 2, 0);
    }
}

void TsGauge::SkinPaintAsNeedle(const win::RECT& R) {
    fw::TCanvas* c = skinData_->CacheBitmap->Canvas();
    const int w = R.right - R.left;
    const int h = R.bottom - R.top;
    c->Brush()->SetStyle(fw::bsClear);
    c->Pen()->SetWidth(1);
    // The first pass draws arc and base line in the colour the pen already has. The second goes
    // over the arc in foreColor_, so the base line alone keeps the earlier colour.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) c->Pen()->SetColor(foreColor_);
        c->Arc(R.left, R.top, w, 2 * h - 1, R.left + w, R.bottom - 1, R.left, R.bottom - 1);
        if (pass == 0) {
            c->MoveTo(R.left, R.bottom);
            c->LineTo(R.left + w, R.bottom);
        }
    }
    if (GetPercentDone() > 0) {
        const double a = GetPercentDone() / 100.0 * std::numbers::pi;
        c->MoveTo(Width() / 2, R.bottom - 1);
        c->LineTo(RoundEven((1 - std::cos(a)) * (Width() / 2)),
                  RoundEven((1 - std::sin(a)) * (R.bottom - 1)));
    }
}

// ---- Light sweep -------------------------------------------------------------------------------------

void TsGauge::TimerAction(fw::TObject*) {
    // Stops the timer at the first tick without a skin; SKC_REFRESH starts it again.
    if (!skinData_->Skinned()) {
        animTimer_->SetEnabled(false);
        return;
    }
    // Starts the band fully to the left of the bar. For a bar 120 long it takes (300 + 120) / 15 =
    // 28 ticks to pass the end, and the gauge then rests until the delay is over.
    if (lightTime_ > AnimLongDelay) {
        animPos_ = -kAnimSize;
        lightTime_ = 0;
    }
    // Counts ticks, not real time. After 101 ticks the sum is exactly 2222, which is not yet above
    // the delay, so a sweep begins every 102 ticks.
    lightTime_ += static_cast<int>(kTimerInterval);
    if (animPos_ >= BarLength()) return;
    fw::TWinControl* parent = Parent();
    // Painting goes straight to the canvas without waiting for a paint message, so it needs a
    // parent window that exists and is visible. The band moves on even when nothing is painted,
    // which keeps the rhythm of the sweeps.
    if (Visible() && progress_ > 0 && parent != nullptr && parent->HandleAllocated() &&
        win::IsWindowVisible(parent->Handle())) {
        PrepareCache();
        CopyCacheToCanvas();
    }
    animPos_ += AnimStep();
}

// ---- Form descriptions -------------------------------------------------------------------------------

void TsGauge::Publish(fw::TPublisher<TsGauge>& p) {
    // The names stand in the order of TsGaugeKind's values. The defaults given here repeat the
    // field initialisers in the class and have to change together with them, because VCL streaming
    // leaves out a property that equals its default.
    p.Enum("Kind", {"gkText", "gkHorizontalBar", "gkVerticalBar", "gkPie", "gkNeedle"}, &TsGauge::Kind,
           &TsGauge::SetGaugeKind)
        .SetDefault(gkHorizontalBar);
    p.Bool("CalcPercents", &TsGauge::CalcPercents, &TsGauge::SetCalcPercents).SetDefault(1);
    p.Enum("BorderStyle", {"bsNone", "bsSingle"}, &TsGauge::BorderStyle, &TsGauge::SetBorderStyle)
        .SetDefault(fw::bsSingle);
    p.Bool("Animated", &TsGauge::Animated, &TsGauge::SetAnimated).SetDefault(1);
    p.template Object<TsCommonData>("SkinData", &TsGauge::SkinData);
    p.Int("BackColor", &TsGauge::BackColor, &TsGauge::SetBackColor).SetDefault(0xFFFFFF);
    p.Int("ForeColor", &TsGauge::ForeColor, &TsGauge::SetForeColor).SetDefault(0);
    p.Int("MinValue", &TsGauge::MinValue, &TsGauge::SetMinValue).SetDefault(0);
    p.Int("MaxValue", &TsGauge::MaxValue, &TsGauge::SetMaxValue).SetDefault(100);
    // SetProgress clamps to the limits in force at that moment, so a stored progress of 150
    // survives only if a maximum of at least 150 has been set before it.
    p.Int("Progress", &TsGauge::Progress, &TsGauge::SetProgress).SetDefault(47);
    p.Str("ProgressSkin", &TsGauge::ProgressSkin, &TsGauge::SetProgressSkin);
    p.Bool("ShowText", &TsGauge::ShowText, &TsGauge::SetShowText).SetDefault(1);
    // The test stands in for a default value: "%" matches the field's initialiser and is left out,
    // while an empty suffix differs from it and is stored.
    p.Str("Suffix", &TsGauge::Suffix, &TsGauge::SetSuffix).Stored = [](const fw::TObject* o) {
        return static_cast<const TsGauge*>(o)->Suffix() != "%";
    };
}

}  // namespace skin
