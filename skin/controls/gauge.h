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

enum TsGaugeKind { gkText, gkHorizontalBar, gkVerticalBar, gkPie, gkNeedle };

// Time between the starts of two light sweeps (ms).
extern int AnimLongDelay;

class TsGauge : public fw::TGraphicControl {
    FW_CLASS(TsGauge, fw::TGraphicControl)
public:
    static constexpr int kAnimSize = 300;  // length of the light band
    static constexpr unsigned kTimerInterval = 22;

    explicit TsGauge(fw::TComponent* AOwner);
    ~TsGauge() override;
    void Loaded() override;
    void WndProc(fw::TMessage& Message) override;

    int MinValue() const { return minValue_; }
    void SetMinValue(int Value);
    int MaxValue() const { return maxValue_; }
    void SetMaxValue(int Value);
    int Progress() const { return progress_; }
    void SetProgress(int Value);
    TsGaugeKind Kind() const { return kind_; }
    void SetGaugeKind(TsGaugeKind Value);
    bool ShowText() const { return showText_; }
    void SetShowText(bool Value);
    const std::string& Suffix() const { return suffix_; }
    void SetSuffix(const std::string& Value);
    TsCommonData* SkinData() const { return skinData_.get(); }
    fw::TColor ForeColor() const { return foreColor_; }
    void SetForeColor(fw::TColor Value);
    fw::TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(fw::TBorderStyle Value);
    fw::TColor BackColor() const { return backColor_; }
    void SetBackColor(fw::TColor Value);
    const std::string& ProgressSkin() const { return progressSkin_; }
    void SetProgressSkin(const std::string& Value);
    bool CalcPercents() const { return calcPercents_; }
    void SetCalcPercents(bool Value);
    bool Animated() const { return animated_; }
    void SetAnimated(bool Value);
    fw::TNotifyEvent OnChange;

    int GetPercentDone() const;
    void AddProgress(int Value);
    // The text shown: the percentage (or the raw value) followed by the suffix.
    std::string DisplayText() const;
    // Pixels the light band moves per tick for the current bar length.
    int AnimStep() const;
    int AnimPos() const { return animPos_; }
    int LightTime() const { return lightTime_; }
    fw::TTimer* AnimTimer() const { return animTimer_; }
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

void RegisterGauge();

}  // namespace skin
