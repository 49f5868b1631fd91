// TsGauge: a progress gauge (control-type code 161, section "GAUGE") showing a value between
// MinValue and MaxValue as text, a horizontal or vertical bar, a pie or a needle. Unskinned it
// paints a classic gauge (flat colours, text drawn by inversion); skinned it paints its section
// and, for bars, the progress section ("PROGRESSH" / "PROGRESSV" or ProgressSkin). It keeps no
// cache between paints. Animated skinned gauges repaint on a 22 ms timer while a light sweep runs
// along the bar; a sweep starts every AnimLongDelay ms.
#pragma once

#include <memory>
#include <string>

#include "framework/vcl/controls.h"
#include "framework/vcl/extctrls.h"
#include "framework/vcl/forms.h"
#include "skin/core/common_data.h"

namespace skin {

/// How a gauge shows its value: as text only, a horizontal or vertical bar, a pie, or a needle.
enum TsGaugeKind { gkText, gkHorizontalBar, gkVerticalBar, gkPie, gkNeedle };

/// Time between the starts of two light sweeps (ms).
inline constexpr int AnimLongDelay = 2222;

/// A progress gauge showing a value between MinValue and MaxValue as text, a bar, a pie or a needle,
/// painted from the skin (section GAUGE, the bar from PROGRESSH / PROGRESSV or ProgressSkin); without a
/// skin it paints a classic gauge. An animated gauge runs a light sweep along its bar.
class TsGauge : public fw::TGraphicControl {
    FW_CLASS(TsGauge, fw::TGraphicControl)
public:
    static constexpr int kAnimSize = 300;  ///< The length of the light band, in pixels.
    /// The animation's timer interval, in milliseconds.
    static constexpr unsigned kTimerInterval = 22;

    /// Makes the gauge, owned by `AOwner`: a horizontal bar from 0 to 100.
    explicit TsGauge(fw::TComponent* AOwner);
    /// Stops the animation and frees the skin state.
    ~TsGauge() override;
    /// Called after a form description set the properties: takes the skin's look.
    void Loaded() override;
    /// The skinned message path: skin commands, then the framework's.
    void WndProc(fw::TMessage& Message) override;

    /// The value at which the gauge shows empty.
    ///@{
    int MinValue() const { return minValue_; }
    void SetMinValue(int Value);
    ///@}
    /// The value at which the gauge shows full.
    ///@{
    int MaxValue() const { return maxValue_; }
    void SetMaxValue(int Value);
    ///@}
    /// The value shown, kept between MinValue and MaxValue; setting it repaints and fires OnChange.
    ///@{
    int Progress() const { return progress_; }
    void SetProgress(int Value);
    ///@}
    /// How the value is shown: text, a bar, a pie or a needle.
    ///@{
    TsGaugeKind Kind() const { return kind_; }
    void SetGaugeKind(TsGaugeKind Value);
    ///@}
    /// Whether the value is written over the gauge (as DisplayText gives it).
    ///@{
    bool ShowText() const { return showText_; }
    void SetShowText(bool Value);
    ///@}
    /// Text written after the value ("%" by default).
    ///@{
    const std::string& Suffix() const { return suffix_; }
    void SetSuffix(const std::string& Value);
    ///@}
    /// The gauge's skin state: its section (SkinSection) and manager.
    TsCommonData* SkinData() const { return skinData_.get(); }
    /// The colour of the bar without a skin.
    ///@{
    fw::TColor ForeColor() const { return foreColor_; }
    void SetForeColor(fw::TColor Value);
    ///@}
    /// Whether the gauge has a border without a skin.
    ///@{
    fw::TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(fw::TBorderStyle Value);
    ///@}
    /// The colour behind the bar without a skin.
    ///@{
    fw::TColor BackColor() const { return backColor_; }
    void SetBackColor(fw::TColor Value);
    ///@}
    /// The skin section that paints the bar (empty: PROGRESSH or PROGRESSV).
    ///@{
    const std::string& ProgressSkin() const { return progressSkin_; }
    void SetProgressSkin(const std::string& Value);
    ///@}
    /// Whether the text shows the percentage done (true) or the value itself.
    ///@{
    bool CalcPercents() const { return calcPercents_; }
    void SetCalcPercents(bool Value);
    ///@}
    /// Whether a skinned bar runs a light sweep along it.
    ///@{
    bool Animated() const { return animated_; }
    void SetAnimated(bool Value);
    ///@}
    /// Fired when Progress changes.
    fw::TNotifyEvent OnChange;

    /// How far Progress lies between MinValue and MaxValue, in percent.
    int GetPercentDone() const;
    /// Adds `Value` to Progress (within the limits).
    void AddProgress(int Value);
    /// The text shown: the percentage (or the raw value) followed by the suffix.
    std::string DisplayText() const;
    /// Pixels the light band moves per tick for the current bar length.
    int AnimStep() const;
    /// Where the light band of the animation stands now, in pixels.
    int AnimPos() const { return animPos_; }
    /// Milliseconds since the present sweep started.
    int LightTime() const { return lightTime_; }
    /// The animation's timer, null while the gauge is not animated.
    fw::TTimer* AnimTimer() const { return animTimer_; }
    /// The timer's handler: moves the light band and repaints.
    void TimerAction(fw::TObject* Sender);

    static void Publish(fw::TPublisher<TsGauge>& p);

protected:
    void Paint() override;

private:
    bool RunTime() const { return !HasState(fw::csDesigning); }
    int BarLength() const { return kind_ == gkVerticalBar ? Height() : Width(); }
    void PrepareCache();
    void SkinPaintBody(const win::RECT& R);
    void SkinPaintAsText(const win::RECT& R);
    void SkinPaintAsBar(const win::RECT& R);
    void SkinPaintAsPie(const win::RECT& R);
    void SkinPaintAsNeedle(const win::RECT& R);
    void PaintAsNothing(fw::TBitmap* Bmp, const win::RECT& R);
    void PaintAsBar(fw::TBitmap* Bmp, const win::RECT& R);
    void PaintAsPie(fw::TBitmap* Bmp, const win::RECT& R);
    void PaintAsNeedle(fw::TBitmap* Bmp, const win::RECT& R);
    void PaintAsText(fw::TBitmap* Bmp, const win::RECT& R);
    void CopyCacheToCanvas();
    // Does the gauge section ask for its frame over the bar (RESERVEDBOOLEAN)?
    bool GaugeReserved() const;
    // Rebuilds the light band picture for the current bar thickness.
    void UpdateLighting();

    int minValue_ = 0;
    int maxValue_ = 100;
    int progress_ = 47;
    TsGaugeKind kind_ = gkHorizontalBar;
    bool showText_ = true;
    std::string suffix_ = "%";
    std::unique_ptr<TsCommonData> skinData_;
    fw::TColor foreColor_ = 0;
    fw::TBorderStyle borderStyle_ = fw::bsSingle;
    fw::TColor backColor_ = 0xFFFFFF;
    std::string progressSkin_;
    bool calcPercents_ = true;
    bool animated_ = true;
    int lightTime_ = 0;
    int animPos_ = 9999;
    fw::TTimer* animTimer_ = nullptr;              // owned through the component tree
    std::unique_ptr<fw::TBitmap> light_;           // the light band, kAnimSize x bar thickness
    std::unique_ptr<fw::TBitmap> tmpProgressBmp_;  // the last fill without the light
};

/// Makes TsGauge known to form descriptions (the library's start-up calls it).
void RegisterGauge();

}  // namespace skin
