// The skinned memo on the diagnostic skin: its frame comes from the edit section through the
// attached edit handler, and its vertical bar is skinned once its lines overflow.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/vcl/forms.h"
#include "skin/compound/memo.h"
#include "skin/controls/labels.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/sb_utils.h"
#include "tests/skin/controls/diagnostic_form_fixture.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

constexpr int kEdit = 23;    // EDIT in the diagnostic skin
constexpr int kBtnTop = 54;  // SCROLLBTNTOP
constexpr int kBar = 16;     // the platform's scroll-bar thickness

class MemoTest : public DiagnosticFormTest {
protected:
    win::SIZE FormSize() const override { return win::SIZE{400, 200}; }
    void Populate() override {
        memo = new TsMemo(form);
        memo->SetBounds(10, 10, 150, 80);
        memo->SetScrollBars(fw::ssVertical);
        memo->SetParent(form);
        Process();
    }
    DiagPixel At(int x, int y) {
        Process();
        return Decode(WindowPixel(memo->Handle(), x, y));
    }
    // The top-left pixel of the up arrow of the vertical bar.
    DiagPixel UpArrow() {
        const int edge = memo->ScrollHandler()->RightEdge;
        return At(memo->Width() - edge - kBar + 1, edge + 1);
    }

    TsMemo* memo = nullptr;
};

TEST_F(MemoTest, FrameComesFromTheEditSection) {
    ASSERT_NE(nullptr, memo->ScrollHandler());
    const int W = memo->Width(), H = memo->Height();
    EXPECT_EQ(Diag(kEdit, 0, diag::L, diag::BordersMask), At(0, H / 2));
    EXPECT_EQ(Diag(kEdit, 0, diag::T, diag::BordersMask), At(W / 2, 0));
    EXPECT_EQ(Diag(kEdit, 0, diag::B, diag::BordersMask), At(W / 2, H - 1));
}

TEST_F(MemoTest, VerticalBarIsSkinnedOnceTheLinesOverflow) {
    ASSERT_NE(nullptr, memo->ScrollHandler());
    memo->Lines()->Add("one line");
    Process();
    EXPECT_NE(kBtnTop, UpArrow().section);
    for (int i = 0; i < 30; ++i) memo->Lines()->Add("line " + std::to_string(i));
    Process();
    EXPECT_TRUE(memo->ScrollHandler()->VertBar->Visible);
    EXPECT_EQ(Diag(kBtnTop, 0, diag::TL, diag::BordersMask), UpArrow());
}

TEST_F(MemoTest, RemovingTheSkinDetachesTheHandler) {
    manager->SetActive(false);
    Process();
    EXPECT_EQ(nullptr, memo->ScrollHandler());
    EXPECT_NE(kEdit, At(0, memo->Height() / 2).section);
}

}  // namespace
}  // namespace qorvel::test

namespace qorvel::test {
namespace {

// A disabled memo takes its bound label with it only while it dims (dkBlended).
TEST_F(MemoTest, DisabledKindDecidesTheLabelsState) {
    struct Case {
        TsDisabledKind kind;
        bool labelEnabled;
    } cases[] = {{dkBlended, false}, {0, true}};
    memo->BoundLabel()->SetCaption("Notes");
    memo->BoundLabel()->SetActive(true);
    ASSERT_NE(nullptr, memo->BoundLabel()->TheLabel());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        memo->SetEnabled(true);
        memo->SetDisabledKind(c.kind);
        memo->SetEnabled(false);
        Process();
        EXPECT_EQ(c.labelEnabled, memo->BoundLabel()->TheLabel()->Enabled());
    }
}

}  // namespace
}  // namespace qorvel::test
