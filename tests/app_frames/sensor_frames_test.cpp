// The sensor frames: what they show, "Применить " and "Применить ко всем" against the channel
// array, the hidden enable box, the spin buttons and the pictures read from the descriptions.
#include <cstring>

#include "app/frames_channel.h"
#include "app/frames_sensor.h"
#include "framework/rtl/sysutils.h"
#include "tests/app_frames/frames_test_support.h"

namespace {

using app::Channels;

// Tests share one path: ProbeChannel prepares a record in the global Channels array, Show builds a
// frame on host_, Fill(channel, sensor) loads it with zero-based positions, and the buttons write
// the edits back to the record the test then reads. The picture test skips Fill, because pictures
// arrive with the frame itself.
class SensorFramesTest : public framestest::FrameTest {
protected:
    // A probe channel at `position` as a new channel becomes once shown and applied.
    static void ProbeChannel(int position, int dt, int dp) {
        app::TChannelRec& r = Channels[position];
        // Zeroes the whole record so that fields not set below, such as DDCount and DZOCount,
        // start at 0.
        std::memset(static_cast<void*>(&r), 0, sizeof r);
        // Number counts from 1 and Index from 0: position 3 gives Number 4 and Index 3.
        r.Number = position + 1;
        r.Index = position;
        r.ChannelType = app::ctPPP;
        r.PPP = app::DefaultPPP();
        r.DTCount = dt;
        r.DPCount = dp;
        // These loops fill the arrays to their full size, not just to dt and dp, so a test can
        // tell that slots past the count were left alone.
        for (int i = 0; i < app::kMaxDT; ++i) r.DT[i] = app::DefaultDT(i);
        for (int i = 0; i < app::kMaxDP; ++i) r.DP[i] = app::DefaultDP(i);
        for (int i = 0; i < app::kMaxDD; ++i) r.DD[i] = app::DefaultDD(i);
        for (int i = 0; i < app::kMaxDZO; ++i) r.DZO[i] = app::DefaultDZO(i);
    }
};

TEST_F(SensorFramesTest, NewProbeSensorsShowTheirDefaults) {
    ProbeChannel(3, 2, 1);
    auto* dt = Show<app::TFrameDT>();
    dt->Fill(3, 0);
    // Fill took positions 3 and 0; the labels show them counted from 1, as "4" and "1".
    EXPECT_EQ(dt->C.Channel->Caption(), "4");
    EXPECT_EQ(dt->C.Sensor->Caption(), "1");
    EXPECT_EQ(dt->Edit1->Text(), "18.34");
    EXPECT_EQ(dt->Edit3->Text(), "25");
    EXPECT_EQ(dt->C.ComboBox1->Text(), "Норма(0х00)");
    EXPECT_TRUE(dt->C.CheckBox1->Checked());
    delete dt;

    // This frame is not deleted here: host_ owns it, and TearDown deletes host_.
    auto* dp = Show<app::TFrameDP>();
    dp->Fill(3, 0);
    // Density is edited as a thousandfold of the stored value: 0.7655 in the record reads "765.50"
    // here.
    EXPECT_EQ(dp->Edit1->Text(), "765.50");
    EXPECT_EQ(dp->Edit3->Text(), "24.00");
    EXPECT_EQ(dp->Edit5->Text(), "35.60");
    EXPECT_EQ(dp->C.Sensor->Name(), "Label6");
    // The trailing space belongs to the caption, so the comparison needs it.
    EXPECT_EQ(dp->C.BitBtn1->Caption(), "Применить ");
    EXPECT_EQ(dp->C.BitBtn2->Caption(), "Применить ко всем");
}

TEST_F(SensorFramesTest, ApplyWritesOneSensorAtOnce) {
    ProbeChannel(0, 3, 2);
    auto* dt = Show<app::TFrameDT>();
    dt->Fill(0, 1);
    dt->Edit1->SetText("-3.5");
    dt->Edit3->SetText("-40");
    // The record receives the state code of the chosen item, not its index: item 3 ends up as 0x08
    // below.
    dt->C.ComboBox1->SetItemIndex(3);
    dt->C.BitBtn1->Click();
    // A reference, so the later checks through s see each new write; `before` further down is a
    // copy.
    const app::TDTRec& s = Channels[0].DT[1];
    EXPECT_EQ(s.No, 2);
    EXPECT_FLOAT_EQ(s.Temperature, -3.5f);
    // As a 32-bit integer -40 is 0xFFFFFFD8: the low half 0xFFD8 reads as -40 and the high half
    // 0xFFFF as -1.
    EXPECT_EQ(s.Height, -40);
    EXPECT_EQ(s.HeightHigh, -1);  // the height is stored as a 32-bit integer
    EXPECT_EQ(s.State, 0x08);
    EXPECT_FLOAT_EQ(Channels[0].DT[0].Temperature, 18.34f);
    EXPECT_FLOAT_EQ(Channels[0].DT[2].Temperature, 18.34f);

    // A height beyond 16 bits or a bad number writes nothing.
    const app::TDTRec before = s;
    // The largest signed 16-bit value is 32767. The handler is called directly, so EXPECT_THROW
    // sees its exception.
    dt->Edit3->SetText("40000");
    EXPECT_THROW(dt->BitBtn1Click(dt->C.BitBtn1), fw::EConvertError);
    // The height is made valid again, leaving the empty temperature as the only cause of the next
    // exception.
    dt->Edit3->SetText("5");
    dt->Edit1->SetText("");
    EXPECT_THROW(dt->BitBtn1Click(dt->C.BitBtn1), fw::EConvertError);
    // The valid height 5 must not be stored either: the fields are written together or not at all.
    EXPECT_EQ(std::memcmp(&s, &before, sizeof before), 0);
    // Apply-to-all reads the height as an integer.
    dt->Edit1->SetText("1.00");
    // The temperature is valid here, so the fraction in the height alone causes the failure.
    dt->Edit3->SetText("12.5");
    EXPECT_THROW(dt->BitBtn2Click(dt->C.BitBtn2), fw::EConvertError);
    EXPECT_FLOAT_EQ(Channels[0].DT[0].Temperature, 18.34f);
    dt->Edit3->SetText("12");
    dt->BitBtn2Click(dt->C.BitBtn2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Channels[0].DT[i].Height, 12) << i;
    // DTCount is 3, so slot 3 lies past the existing sensors and keeps the default height.
    EXPECT_EQ(Channels[0].DT[3].Height, 25);
}

TEST_F(SensorFramesTest, ApplyToAllWritesOnlyTheExistingSensors) {
    ProbeChannel(1, 2, 3);
    auto* dp = Show<app::TFrameDP>();
    dp->Fill(1, 0);
    dp->Edit1->SetText("800.00");
    dp->Edit3->SetText("-5.25");
    dp->C.ComboBox1->SetItemIndex(1);
    dp->C.BitBtn2->Click();
    // Edit5 was not touched, so its filled-in 35.60 is written to all three sensors, while 800.00
    // is stored as 0.8.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Channels[1].DP[i].No, i + 1);
        EXPECT_FLOAT_EQ(Channels[1].DP[i].Density, 0.8f);
        EXPECT_FLOAT_EQ(Channels[1].DP[i].Temperature, -5.25f);
        EXPECT_FLOAT_EQ(Channels[1].DP[i].Height, 35.6f);
        EXPECT_EQ(Channels[1].DP[i].State, 0x01);
    }
    for (int i = 3; i < app::kMaxDP; ++i) {
        // DefaultDP(i) leaves No equal to i, while Apply writes i + 1; an unchanged No therefore
        // shows that the slot was skipped.
        EXPECT_EQ(Channels[1].DP[i].No, i);
        EXPECT_FLOAT_EQ(Channels[1].DP[i].Density, 0.7655f);
    }
}

TEST_F(SensorFramesTest, GasSensorsSwitchedOffTogether) {
    ProbeChannel(2, 0, 0);
    // ProbeChannel makes a probe, so the type and the gas sensor count are set afterwards. Four
    // sensors leave DZO[4] as the untouched neighbour.
    Channels[2].ChannelType = app::ctDZOGroup;
    Channels[2].DZOCount = 4;
    auto* f = Show<app::TFrameDDZO>();
    f->Fill(2, 0);
    EXPECT_EQ(f->RadioGroup1->ItemIndex(), 0);
    // Unchecking the hidden enable box selects "Выключен(0х40)".
    f->C.CheckBox1->SetChecked(false);
    EXPECT_EQ(f->C.ComboBox1->Text(), "Выключен(0х40)");
    f->RadioGroup1->SetItemIndex(1);
    f->Edit1->SetText("55.5");
    f->C.BitBtn2->Click();
    for (int i = 0; i < 4; ++i) {
        // State and Enabled both follow from the one unchecking above: the box is stored as 0 and
        // the selected item as StatusOff.
        EXPECT_EQ(Channels[2].DZO[i].State, app::StatusOff) << i;
        EXPECT_EQ(Channels[2].DZO[i].Kind, 1) << i;
        EXPECT_EQ(Channels[2].DZO[i].Enabled, 0) << i;
        EXPECT_FLOAT_EQ(Channels[2].DZO[i].Concentration, 55.5f) << i;
    }
    EXPECT_EQ(Channels[2].DZO[4].State, 0);
    EXPECT_FLOAT_EQ(Channels[2].DZO[4].Concentration, 24.3f);
}

TEST_F(SensorFramesTest, LabelsOutsideTheArraysWriteNothing) {
    ProbeChannel(0, 9, 0);
    Channels[0].ChannelType = app::ctDDGroup;
    Channels[0].DDCount = 40;  // a stored count beyond the array
    // Taken after the type and count are set, so the comparison below covers just what the buttons
    // do.
    const app::TChannelRec before = Channels[0];
    auto* f = Show<app::TFrameDDD>();
    f->Fill(0, 8);
    f->Edit1->SetText("1.00");
    // The buttons take their target from the label texts. "10" means index 9, "0" means -1 and
    // channel "65" means index 64, each outside its array.
    f->C.Sensor->SetCaption("10");
    f->C.BitBtn1->Click();
    f->C.Sensor->SetCaption("0");
    f->C.BitBtn1->Click();
    f->C.Channel->SetCaption("65");
    f->C.BitBtn1->Click();
    f->C.BitBtn2->Click();
    EXPECT_EQ(std::memcmp(&Channels[0], &before, sizeof before), 0);
    // Apply-to-all stops at the array's end; the record after it is untouched.
    const app::TChannelRec next = Channels[1];
    // The sensor label still says "0", which does not stop apply-to-all: it needs a valid channel
    // only.
    f->C.Channel->SetCaption("1");
    f->C.BitBtn2->Click();
    for (int i = 0; i < app::kMaxDD; ++i) EXPECT_FLOAT_EQ(Channels[0].DD[i].Pressure, 1.0f) << i;
    EXPECT_EQ(std::memcmp(&Channels[1], &next, sizeof next), 0);
}

TEST_F(SensorFramesTest, SpinButtons) {
    ProbeChannel(0, 1, 1);
    auto* dt = Show<app::TFrameDT>();
    dt->Fill(0, 0);
    dt->Edit3->SetText("0");
    Spin(dt->UpDown3, false);
    EXPECT_EQ(dt->Edit3->Text(), "-1");  // the height goes below 0
    // UpDown1 is looked up by its component name. The step is 1 and keeps the fraction: 18.34
    // becomes 19.34.
    Spin(dynamic_cast<fw::TWinControl*>(dt->FindComponent("UpDown1")), true);
    EXPECT_EQ(dt->Edit1->Text(), "19.34");
    delete dt;
    auto* dp = Show<app::TFrameDP>();
    dp->Fill(0, 0);
    Spin(dynamic_cast<fw::TWinControl*>(dp->FindComponent("UpDown5")), false);
    Spin(dynamic_cast<fw::TWinControl*>(dp->FindComponent("UpDown1")), true);
    EXPECT_EQ(dp->Edit5->Text(), "34.60");
    // The step applies to the displayed number, so one press here is 0.001 in the stored density.
    EXPECT_EQ(dp->Edit1->Text(), "766.50");
}

// The size expected of the picture in the frame that `frame` names.
struct PictureCase {
    const char* frame;
    int width;
    int height;
};

TEST_F(SensorFramesTest, PicturesAre32BitPngGraphicsWithSoftEdges) {
    ProbeChannel(0, 1, 1);
    const PictureCase cases[] = {{"DT", 63, 172}, {"DP", 63, 177}, {"DDD", 83, 239}, {"DDZO", 160, 180}};
    for (const PictureCase& c : cases) {
        fw::TFrame* f = nullptr;
        if (std::string(c.frame) == "DT")
            f = Show<app::TFrameDT>();
        else if (std::string(c.frame) == "DP")
            f = Show<app::TFrameDP>();
        else if (std::string(c.frame) == "DDD")
            f = Show<app::TFrameDDD>();
        else
            f = Show<app::TFrameDDZO>();
        auto* image = dynamic_cast<fw::TImage*>(f->FindComponent("Image1"));
        ASSERT_NE(image, nullptr);
        fw::TGraphic* g = image->Picture()->Graphic();
        ASSERT_NE(g, nullptr) << c.frame;
        EXPECT_EQ(g->ClassName(), "TPNGGraphic") << c.frame;
        EXPECT_EQ(g->Width(), c.width) << c.frame;
        EXPECT_EQ(g->Height(), c.height) << c.frame;
        // The cast works only while the PNG graphic derives from TBitmap, which gives access to
        // the pixel rows.
        auto* bmp = dynamic_cast<fw::TBitmap*>(g);
        ASSERT_NE(bmp, nullptr);
        EXPECT_EQ(bmp->PixelFormat(), fw::pf32bit) << c.frame;
        // Transparent corners, an opaque body and partly transparent pixels along its edges.
        int clear = 0, opaque = 0, soft = 0;
        for (int y = 0; y < c.height; ++y) {
            const auto* row = static_cast<const std::uint8_t*>(bmp->ScanLine(y));
            for (int x = 0; x < c.width; ++x) {
                // A pixel takes 4 bytes with alpha last, so the alpha of x = 10 is row[43].
                const int a = row[4 * x + 3];
                (a == 0 ? clear : a == 255 ? opaque : soft) += 1;
            }
        }
        EXPECT_GT(clear, 0) << c.frame;
        EXPECT_GT(opaque, 0) << c.frame;
        // A picture with hard edges would have no partly transparent pixels; more than 20 are
        // required.
        EXPECT_GT(soft, 20) << c.frame;
        // Frees the frame before the next round, so the host shows one at a time.
        delete f;
    }
}

}  // namespace
