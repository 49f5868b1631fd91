// The skinned labels: the web label hands its address to the launcher and paints its link colours,
// the sticky label keeps to its control, and the framework label draws its text through the
// replaceable DoDrawText.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/forms.h"
#include "framework/vcl/stdctrls.h"
#include "skin/controls/labels.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

class SkinnedLabelTest : public VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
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
        VclTest::TearDown();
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

}  // namespace
}  // namespace qorvel::test
