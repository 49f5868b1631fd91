// The skinned labels: the web label hands its address to the launcher and paints its link colours,
// the sticky label keeps to its control, and the framework label draws its text through the
// replaceable DoDrawText.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/rtl/formstream.h"
#include "framework/rtl/typinfo.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/stdctrls.h"
#include "platform/gdi/gdi.h"
#include "skin/controls/labels.h"
#include "skin/controls/panel.h"
#include "tests/skin/library_state_test.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

class SkinnedLabelTest : public SkinLibraryTest {
protected:
    void SetUp() override {
        SkinLibraryTest::SetUp();
        old = SetUrlLauncher([this](const std::string& url) { opened.push_back(url); });
        form = new fw::TForm(fw::Application);
        form->SetBounds(40, 40, 400, 300);
        form->Show();
        Process();
    }
    void TearDown() override {
        delete form;
        Process();
        SetUrlLauncher(old);
        SkinLibraryTest::TearDown();
    }
    std::vector<std::string> opened;
    TUrlLauncher old;
    fw::TForm* form = nullptr;
};

TEST_F(SkinnedLabelTest, WebLabelClickHandsItsAddressToTheLauncher) {
    auto* web = new TsWebLabel(form);
    web->SetCaption("Site");
    web->SetURL("https://example.org/tanks?id=1&x=2");
    web->SetUseSkinColor(false);
    web->Font()->SetColor(static_cast<fw::TColor>(-1));
    web->SetBounds(20, 20, 60, 16);
    web->SetParent(form);
    Process();
    // Without skin colours a colour of -1 is a blue link, red when hovered.
    EXPECT_EQ(web->GetCurrentFont()->Color(), static_cast<fw::TColor>(0xFF0000));
    const win::POINT p = ClientPoint(form->Handle(), 25, 25);
    MoveMouse(p);
    EXPECT_TRUE(web->Hovered());
    EXPECT_EQ(web->GetCurrentFont()->Color(), static_cast<fw::TColor>(0x0000FF));
    Click(p);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/tanks?id=1&x=2"}));
    // Without an address nothing is opened.
    web->SetURL("");
    Click(p);
    EXPECT_EQ(opened.size(), 1u);
    MoveMouse(ClientPoint(form->Handle(), 300, 250));
    EXPECT_FALSE(web->Hovered());
    // The normal font is back, not the hover font's underline.
    EXPECT_FALSE(web->Font()->Style().Contains(fw::fsUnderline));
}

// The pointer passing over a label, a web label or a panel raises one OnMouseEnter and one
// OnMouseLeave, bound by the program's code, through the control's class or by a form description
// (the published property): all three are the control's own events.
TEST_F(SkinnedLabelTest, PointerPassingOverALabelEntersAndLeavesOnce) {
    struct Counter {
        int enters = 0;
        int leaves = 0;
        void Enter(fw::TObject*) { ++enters; }
        void Leave(fw::TObject*) { ++leaves; }
    };
    auto* label = new TsLabel(form);
    auto* web = new TsWebLabel(form);
    auto* panel = new TsPanel(form);
    int y = 20;
    for (TsLabel* l : {label, static_cast<TsLabel*>(web)}) {
        l->SetCaption("Label");
        l->SetAutoSize(false);
        l->SetBounds(20, y, 80, 16);
        l->SetParent(form);
        y += 40;
    }
    panel->SetBounds(20, y, 80, 30);
    panel->SetParent(form);
    Process();
    for (fw::TControl* l : {static_cast<fw::TControl*>(label), static_cast<fw::TControl*>(web),
                            static_cast<fw::TControl*>(panel)})
        for (const bool described : {false, true}) {
            SCOPED_TRACE(l->ClassName() + (described ? " bound by its description" : " bound by code"));
            Counter counter;
            const fw::TNotifyEvent enter(&counter, &Counter::Enter);
            const fw::TNotifyEvent leave(&counter, &Counter::Leave);
            if (described) {
                fw::SetMethodProp(l, "OnMouseEnter", enter.Raw());
                fw::SetMethodProp(l, "OnMouseLeave", leave.Raw());
            } else {
                l->OnMouseEnter = enter;
                l->OnMouseLeave = leave;
            }
            EXPECT_TRUE(l->OnMouseEnter == enter);
            MoveMouse(ClientPoint(form->Handle(), 300, 250));
            MoveMouse(ClientPoint(form->Handle(), l->Left() + 5, l->Top() + 5));
            MoveMouse(ClientPoint(form->Handle(), l->Left() + 10, l->Top() + 6));
            EXPECT_EQ(counter.enters, 1);
            EXPECT_EQ(counter.leaves, 0);
            MoveMouse(ClientPoint(form->Handle(), 300, 250));
            EXPECT_EQ(counter.enters, 1);
            EXPECT_EQ(counter.leaves, 1);
            l->OnMouseEnter = nullptr;
            l->OnMouseLeave = nullptr;
        }
}

TEST_F(SkinnedLabelTest, StickyLabelKeepsToItsControlAndMovesIt) {
    auto* edit = new fw::TEdit(form);
    edit->SetBounds(100, 50, 120, 21);
    edit->SetParent(form);
    auto* label = new TsStickyLabel(form);
    label->SetAutoSize(false);
    label->SetBounds(0, 0, 40, 13);
    label->SetParent(form);
    label->SetAlignTo(altTop);
    label->SetAttachTo(edit);
    EXPECT_EQ(label->Left(), 100);
    EXPECT_EQ(label->Top(), 35);
    edit->SetBounds(100, 80, 120, 21);
    EXPECT_EQ(label->Top(), 65);
    label->SetBounds(10, 10, 40, 13);
    EXPECT_EQ(edit->Left(), 10);
    EXPECT_EQ(edit->Top(), 25);
    label->SetAlignTo(altLeft);
    EXPECT_EQ(label->Left(), 10 - 40 - 2);
    EXPECT_EQ(label->Top(), 25 + (21 - 13) / 2);
    // Hidden and disabled with its control.
    edit->SetVisible(false);
    EXPECT_FALSE(label->Visible());
    edit->SetEnabled(false);
    EXPECT_FALSE(label->Enabled());
    // The control going first leaves the label detached, the label going first gives the
    // control its own window procedure back.
    delete edit;
    EXPECT_EQ(label->AttachTo(), nullptr);
    auto* other = new fw::TEdit(form);
    other->SetParent(form);
    label->SetAttachTo(other);
    delete label;
    other->SetBounds(5, 5, 50, 20);  // no longer reaches the freed label
    EXPECT_EQ(other->Left(), 5);
}

TEST_F(SkinnedLabelTest, LabelDrawsItsTextThroughDoDrawText) {
    struct Recording : fw::TCustomLabel {
        using fw::TCustomLabel::TCustomLabel;
        void DoDrawText(win::RECT& R, unsigned Flags) override {
            calls.push_back(Flags);
            rects.push_back(R);
            fw::TCustomLabel::DoDrawText(R, Flags);
        }
        std::vector<unsigned> calls;
        std::vector<win::RECT> rects;
    };
    auto* label = new Recording(form);
    label->SetAutoSize(false);
    label->SetCaption("Level");
    label->SetBounds(10, 10, 100, 40);
    label->SetAlignment(fw::taRightJustify);
    label->SetLayout(fw::tlCenter);
    label->SetParent(form);
    label->Repaint();
    Process();
    ASSERT_GE(label->calls.size(), 2u);
    // The measurement first, then the text, right-aligned and centred vertically.
    EXPECT_NE(label->calls[0] & win::DT_CALCRECT, 0u);
    EXPECT_EQ(label->calls[1] & win::DT_CALCRECT, 0u);
    EXPECT_NE(label->calls[1] & win::DT_RIGHT, 0u);
    const win::RECT r = label->rects[1];
    EXPECT_EQ(r.top, (40 - (r.bottom - r.top)) / 2);
}

// While one label paints, a font change of another label is that label's own: it sizes itself again.
TEST_F(SkinnedLabelTest, OneLabelsPaintingLeavesAnotherLabelsFontChangeAlone) {
    struct Painting : TsLabel {
        using TsLabel::TsLabel;
        fw::TFont* GetCurrentFont() override {
            if (whilePainting) whilePainting();
            return TsLabel::GetCurrentFont();
        }
        std::function<void()> whilePainting;
    };
    auto* painting = new Painting(form);
    painting->SetCaption("First");
    painting->SetBounds(10, 10, 100, 20);
    painting->SetParent(form);
    auto* other = new TsLabel(form);
    other->SetAutoSize(true);
    other->SetCaption("A longer caption");
    other->SetBounds(10, 60, 10, 10);
    other->SetParent(form);
    Process();
    const int before = other->Width();
    painting->whilePainting = [&] {
        painting->whilePainting = nullptr;
        other->Font()->SetSize(other->Font()->Size() * 2);
    };
    painting->Repaint();
    Process();
    ASSERT_EQ(painting->whilePainting, nullptr);
    EXPECT_GT(other->Width(), before);
}

}  // namespace
}  // namespace qorvel::test

namespace qorvel::test {
namespace {

// A TsLabelFX whose measuring call can be made from the test.
class MeasuredLabelFX : public TsLabelFX {
public:
    using TsLabelFX::TsLabelFX;
    win::RECT Measure() {
        win::RECT r{0, 0, 0, 0};
        DoDrawText(r, DrawFlags() | win::DT_CALCRECT);
        return r;
    }
};

// The shadow an opaque label shows, computed here from the rule: the text drawn white on black at
// the shadow's offset, the mask of its ink blurred Blur times by the four-neighbour mean (a frame of
// zeros around it), and each channel mixed from the label's colour towards the shadow colour.
std::vector<win::COLORREF> ExpectedShadow(fw::TFont* font, const std::string& text, unsigned flags, int w,
                                          int h, int distance, int blur, win::COLORREF shadow,
                                          win::COLORREF back) {
    fw::TBitmap bmp;
    bmp.SetSize(w, h);
    bmp.Canvas()->Brush()->SetColor(0);
    bmp.Canvas()->FillRect(win::RECT{0, 0, w, h});
    bmp.Canvas()->Font()->Assign(font);
    win::HDC dc = bmp.Canvas()->Handle();
    win::SetBkMode(dc, win::TRANSPARENT);
    win::SetBkColor(dc, 0);
    win::SetTextColor(dc, 0xFFFFFF);
    win::RECT r{distance, distance, w + distance, h + distance};
    win::DrawText(dc, text.c_str(), -1, &r, flags);
    const int stride = w + 2;
    std::vector<int> mask(static_cast<std::size_t>(stride * (h + 2)), 0);
    for (int pass = 0; pass < blur; ++pass) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (win::GetBValue(win::GetPixel(dc, x, y)) != 0)
                    mask[static_cast<std::size_t>((y + 1) * stride + x + 1)] = 255;
        for (int y = 1; y <= h; ++y)
            for (int x = 1; x <= w; ++x) {
                auto at = [&](int i) { return mask[static_cast<std::size_t>(i)]; };
                const int i = y * stride + x;
                mask[static_cast<std::size_t>(i)] =
                    (at(i - stride) + at(i + stride) + at(i - 1) + at(i + 1)) / 4;
            }
    }
    std::vector<win::COLORREF> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int a = mask[static_cast<std::size_t>((y + 1) * stride + x + 1)];
            auto mix = [&](int s, int b) { return (s * a + (255 - a) * b) / 256; };
            out.push_back(win::RGB(mix(win::GetRValue(shadow), win::GetRValue(back)),
                                   mix(win::GetGValue(shadow), win::GetGValue(back)),
                                   mix(win::GetBValue(shadow), win::GetBValue(back))));
        }
    return out;
}

// Away from the text's own ink, every pixel of the label is the blurred shadow mixed into the
// label's colour; with no blur, or the shadow switched off, the label shows no shadow at all.
TEST_F(SkinnedLabelTest, LabelFXShadowPixels) {
    constexpr int W = 90, H = 40;
    constexpr win::COLORREF kShadow = 0x000000FF, kBack = 0x00FFFFFF;
    auto* label = new TsLabelFX(form);
    label->SetAutoSize(false);
    label->SetTransparent(false);
    label->SetColor(kBack);
    label->SetCaption("HIH");
    label->Font()->SetSize(18);
    label->Kind()->SetKindType(ktCustom);
    label->Kind()->SetColor(0);
    label->Shadow()->SetMode(smCustom);
    label->Shadow()->SetColor(kShadow);
    label->Shadow()->SetDistance(3);
    label->Shadow()->SetBlurCount(2);
    label->SetBounds(20, 20, W, H);
    label->SetParent(form);
    Process();
    // The label's own ink (black text at its place), widened by a pixel.
    fw::TBitmap ink;
    ink.SetSize(W, H);
    ink.Canvas()->Brush()->SetColor(0xFFFFFF);
    ink.Canvas()->FillRect(win::RECT{0, 0, W, H});
    ink.Canvas()->Font()->Assign(label->Font());
    win::RECT r{0, 0, W, H};
    win::SetBkMode(ink.Canvas()->Handle(), win::TRANSPARENT);
    win::DrawText(ink.Canvas()->Handle(), "HIH", -1, &r, label->DrawFlags());
    auto inked = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int px = x + dx, py = y + dy;
                if (px >= 0 && py >= 0 && px < W && py < H &&
                    win::GetPixel(ink.Canvas()->Handle(), px, py) != 0xFFFFFF)
                    return true;
            }
        return false;
    };
    const auto expected =
        ExpectedShadow(label->Font(), "HIH", label->DrawFlags(), W, H, 3, 2, kShadow, kBack);
    int compared = 0, shaded = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (inked(x, y)) continue;
            const win::COLORREF want = expected[static_cast<std::size_t>(y * W + x)];
            ASSERT_EQ(ClientPixel(form->Handle(), 20 + x, 20 + y), want) << x << ", " << y;
            ++compared;
            if (want != kBack) ++shaded;
        }
    EXPECT_GT(shaded, 50);  // the shadow is really there
    EXPECT_GT(compared, W * H / 2);
    // No blur, or no shadow: only the text on the label's colour.
    for (int step = 0; step < 2; ++step) {
        if (step == 0)
            label->Shadow()->SetBlurCount(0);
        else
            label->Shadow()->SetMode(smNone);
        Process();
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                if (inked(x, y)) continue;
                ASSERT_EQ(ClientPixel(form->Handle(), 20 + x, 20 + y), kBack)
                    << step << ": " << x << ", " << y;
            }
        }
    }
}

// A measuring call keeps room for the blur: offset 3 and blur 4 keep 1 pixel before and 7 after,
// and the measured text grows by 8 in both directions; without blur nothing is added.
TEST_F(SkinnedLabelTest, LabelFXMeasuringKeepsRoomForTheShadow) {
    auto* label = new MeasuredLabelFX(form);
    label->SetCaption("Tank");
    label->SetParent(form);
    label->Shadow()->SetMode(smCustom);
    label->Shadow()->SetDistance(3);
    label->Shadow()->SetBlurCount(0);
    const win::RECT plain = label->Measure();
    EXPECT_EQ(label->ShiftMin(), 0);
    EXPECT_EQ(label->ShiftMax(), 0);
    label->Shadow()->SetBlurCount(4);
    const win::RECT room = label->Measure();
    EXPECT_EQ(label->ShiftMin(), -1);
    EXPECT_EQ(label->ShiftMax(), 7);
    EXPECT_EQ(room.right - room.left, plain.right - plain.left + 8);
    EXPECT_EQ(room.bottom - room.top, plain.bottom - plain.top + 8);
}

// An auto-sized shadow label read from a form description is as large as a plain label with the
// same text plus the shadow's room (offset 3, blur 4: 8 pixels each way).
TEST_F(SkinnedLabelTest, AutoSizedLabelFXKeepsRoomForItsShadow) {
    RegisterSkinnedLabels();
    const std::string text =
        "object Form1: TForm\n"
        "  object Plain: TsLabel\n"
        "    Caption = 'Pressure'\n"
        "  end\n"
        "  object Fancy: TsLabelFX\n"
        "    Top = 40\n"
        "    Caption = 'Pressure'\n"
        "    Shadow.Mode = smCustom\n"
        "    Shadow.BlurCount = 4\n"
        "    Shadow.Distance = 3\n"
        "  end\n"
        "end\n";
    fw::TForm host(nullptr);
    fw::ReadComponentFromText(&host, text, "labelfx_size.form");
    auto* plain = dynamic_cast<TsLabel*>(host.FindComponent("Plain"));
    auto* fancy = dynamic_cast<TsLabelFX*>(host.FindComponent("Fancy"));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(fancy, nullptr);
    ASSERT_GT(plain->Width(), 8);
    EXPECT_EQ(fancy->Width(), plain->Width() + 8);
    EXPECT_EQ(fancy->Height(), plain->Height() + 8);
    EXPECT_EQ(fancy->ShiftMax(), 7);
    // A caption change measures again with the same room.
    fancy->SetCaption("Level");
    plain->SetCaption("Level");
    EXPECT_EQ(fancy->Width(), plain->Width() + 8);
}

// The shadow and the colour kind are read from and written to form descriptions.
TEST_F(SkinnedLabelTest, LabelFXFormDescriptionRoundTrips) {
    RegisterSkinnedLabels();
    const std::string text =
        "object Form1: TForm\n"
        "  object Title: TsLabelFX\n"
        "    Caption = 'Уровень'\n"
        "    Kind.KindType = ktCustom\n"
        "    Kind.Color = 255\n"
        "    Shadow.Mode = smCustom\n"
        "    Shadow.BlurCount = 2\n"
        "    Shadow.Distance = 3\n"
        "  end\n"
        "end\n";
    fw::TForm first(nullptr);
    fw::ReadComponentFromText(&first, text, "labelfx.form");
    auto* label = dynamic_cast<TsLabelFX*>(first.FindComponent("Title"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Kind()->KindType(), ktCustom);
    EXPECT_EQ(label->Kind()->Color(), static_cast<fw::TColor>(255));
    EXPECT_EQ(label->Shadow()->Mode(), smCustom);
    EXPECT_EQ(label->Shadow()->BlurCount(), 2);
    EXPECT_EQ(label->Shadow()->Distance(), 3);
    const std::string written = fw::WriteComponentToText(&first);
    for (const char* line : {"Shadow.Mode = smCustom", "Shadow.Distance = 3", "Kind.KindType = ktCustom"})
        EXPECT_NE(written.find(line), std::string::npos) << line << "\n" << written;
    EXPECT_EQ(written.find("Shadow.Color"), std::string::npos) << written;  // defaults are left out
}

}  // namespace
}  // namespace qorvel::test
