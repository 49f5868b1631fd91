// The progress gauge on the diagnostic skin and the test clock: the filled part of the bar for a
// table of values, the displayed text, the range checks and the light sweep's steps.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/rtl/sysutils.h"
#include "framework/vcl/forms.h"
#include "skin/controls/gauge.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "tests/skin/controls/diagnostic_form_fixture.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

constexpr int kGaugeSection = 36;     // GAUGE in the diagnostic skin
constexpr int kProgressSection = 37;  // PROGRESSH
constexpr int kX = 20, kY = 20;       // the gauge's place on the form

struct HitCounter : fw::TObject {
    int n = 0;
    void Hit(fw::TObject*) { ++n; }
};

class GaugeTest : public DiagnosticFormTest {
protected:
    win::SIZE FormSize() const override { return win::SIZE{400, 200}; }
    void Populate() override { Process(); }
    TsGauge* Add(int w, int h) {
        auto* g = new TsGauge(form);
        g->SetBounds(kX, kY, w, h);
        g->SetParent(form);
        Process();
        return g;
    }
    // The section that painted a pixel of the gauge (x, y in the gauge).
    int SectionAt(int x, int y) {
        Process();
        return Decode(ClientPixel(form->Handle(), kX + x, kY + y)).section;
    }
};

TEST_F(GaugeTest, FilledPartOfTheBarFollowsTheValue) {
    constexpr int kW = 200, kH = 30, kRow = 3;  // a row above the text
    TsGauge* g = Add(kW, kH);
    g->SetAnimated(false);
    struct Case {
        int value, filled;
    } cases[] = {{0, 0}, {1, 2}, {25, 50}, {47, 94}, {99, 198}, {100, 200}, {150, 200}, {-5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        g->SetProgress(c.value);
        if (c.filled > 0) {
            EXPECT_EQ(kProgressSection, SectionAt(c.filled - 1, kRow));
        }
        if (c.filled < kW) {
            EXPECT_EQ(kGaugeSection, SectionAt(c.filled, kRow));
        }
    }
}

TEST_F(GaugeTest, TextRangeAndChangeEvents) {
    TsGauge* g = Add(120, 30);
    EXPECT_EQ("47%", g->DisplayText());
    g->SetMaxValue(200);
    EXPECT_EQ(23, g->GetPercentDone());
    g->SetCalcPercents(false);
    EXPECT_EQ("47%", g->DisplayText());  // the raw value

    HitCounter changes;
    g->OnChange = fw::TNotifyEvent(&changes, &HitCounter::Hit);
    g->AddProgress(500);  // stops at the maximum
    g->AddProgress(1);
    EXPECT_EQ(200, g->Progress());
    EXPECT_EQ(1, changes.n);  // only the actual change

    g->SetMinValue(10);
    try {
        g->SetMaxValue(5);
        FAIL() << "a maximum below the minimum was accepted";
    } catch (const fw::EInvalidOperation& e) {
        EXPECT_EQ("Value must be between 11 and 2147483647", std::string(e.what()));
    }
    EXPECT_THROW(g->SetMinValue(300), fw::EInvalidOperation);
    EXPECT_EQ(10, g->MinValue());
    EXPECT_EQ(200, g->MaxValue());

    g->SetMaxValue(10);  // an empty range
    EXPECT_EQ(0, g->GetPercentDone());
}

TEST_F(GaugeTest, LightSweepStepsOnTheClock) {
    struct Case {
        int width, step;
    } steps[] = {{120, 15}, {2000, 40}, {800, 16}};
    for (const Case& c : steps) {
        TsGauge* g = Add(c.width, 20);
        EXPECT_EQ(c.step, g->AnimStep()) << c.width;
        delete g;
    }

    TsGauge* g = Add(120, 30);
    EXPECT_FALSE(g->AnimTimer()->Enabled());  // made at run time: not started
    g->SetAnimated(false);
    g->SetAnimated(true);
    ASSERT_TRUE(g->AnimTimer()->Enabled());
    clock.Advance(22);  // the first tick starts a sweep at once
    EXPECT_EQ(-300 + 15, g->AnimPos());
    clock.Advance(22 * 9);
    EXPECT_EQ(-300 + 10 * 15, g->AnimPos());
    // The band passes the end of the bar after ceil((300 + 120) / 15) = 28 ticks and then waits.
    clock.Advance(22 * 40);
    EXPECT_EQ(-300 + 28 * 15, g->AnimPos());
    // A new sweep starts on the tick after the delay has run out (102 ticks after the first).
    clock.Advance(22 * (102 - 50));
    EXPECT_EQ(-300 + 28 * 15, g->AnimPos());
    clock.Advance(22);
    EXPECT_EQ(-300 + 15, g->AnimPos());

    g->SetAnimated(false);
    EXPECT_FALSE(g->AnimTimer()->Enabled());
}

}  // namespace
}  // namespace qorvel::test

namespace qorvel::test {
namespace {

// The light band of an animated bar: the program's "MVGL" picture (white, its alpha rising over the
// first third to 144, holding, falling over the last third) stretched to 300 pixels along the bar
// and mixed into the fill through its alpha. At the paint of tick n the band starts at
// -300 + 15 * (n - 1); its plateau covers band columns 100 to 199.
TEST_F(GaugeTest, LightBandIsMixedIntoTheFill) {
    constexpr int kAlpha = 144, kRow = 12;
    TsGauge* g = Add(200, 30);
    g->SetProgress(100);
    g->SetAnimated(false);
    g->SetAnimated(true);
    g->Invalidate();
    Process();
    const win::COLORREF base = ClientPixel(form->Handle(), kX + 20, kY + kRow);
    const win::COLORREF farBase = ClientPixel(form->Handle(), kX + 180, kY + kRow);
    ASSERT_EQ(kProgressSection, Decode(base).section);
    // Eleven ticks: the last two paints had the band at -165 and -150, whose plateaus both cover
    // the bar's columns 0 to 34.
    clock.Advance(22 * 11);
    // The progress section's light mask ("LRGN") holds back its red byte (the section number) of
    // 255 of the band's alpha.
    constexpr int kShown = ((255 - kProgressSection) * kAlpha) >> 8;
    auto mix = [](int d) { return ((255 - d) * kShown + d * 256) >> 8; };
    const win::COLORREF lit = ClientPixel(form->Handle(), kX + 20, kY + kRow);
    EXPECT_EQ(mix(win::GetRValue(base)), win::GetRValue(lit));
    EXPECT_EQ(mix(win::GetGValue(base)), win::GetGValue(lit));
    EXPECT_EQ(mix(win::GetBValue(base)), win::GetBValue(lit));
    // Past the band's end the fill is untouched.
    EXPECT_EQ(farBase, ClientPixel(form->Handle(), kX + 180, kY + kRow));
    // Once the band has passed the end, the fill is plain again.
    clock.Advance(22 * 30);
    g->Invalidate();
    Process();
    EXPECT_EQ(base, ClientPixel(form->Handle(), kX + 20, kY + kRow));
}

// A vertical bar grows upwards from its own section; animated, it is worked lengthwise in the
// horizontal section (where the light band runs) and turned.
TEST_F(GaugeTest, VerticalBarSectionFollowsTheAnimation) {
    constexpr int kProgressV = 38;
    struct Case {
        bool animated;
        int section;
    } cases[] = {{false, kProgressV}, {true, kProgressSection}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.animated);
        TsGauge* g = Add(30, 150);
        g->SetGaugeKind(gkVerticalBar);
        g->SetProgress(50);
        g->SetAnimated(!c.animated);
        g->SetAnimated(c.animated);
        g->Invalidate();
        EXPECT_EQ(c.section, SectionAt(15, 140));  // the lower half is filled
        EXPECT_EQ(kGaugeSection, SectionAt(15, 20));
        delete g;
    }
}

}  // namespace
}  // namespace qorvel::test
