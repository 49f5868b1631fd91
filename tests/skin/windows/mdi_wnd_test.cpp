// The MDI client of a skinned MDI parent form: its background comes from the skin's MDI area and
// its skinned bars appear when a child leaves the visible area.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/vcl/forms.h"
#include "skin/core/common_data.h"
#include "skin/core/messages.h"
#include "skin/forms/forms_state.h"
#include "skin/forms/mdi.h"
#include "skin/forms/skin_provider.h"
#include "skin/windows/mdi_wnd.h"
#include "tests/skin/windows/window_skin_fixture.h"

namespace qorvel::test {
namespace {

using namespace skin;

constexpr int kMdiArea = 6;

// The style is set in the constructor, so each child already counts as an MDI child before a test
// gives it bounds or shows it.
class MdiChildForm : public fw::TForm {
    FW_CLASS(MdiChildForm, fw::TForm)
public:
    explicit MdiChildForm(fw::TComponent* owner) : fw::TForm(owner) { SetFormStyle(fw::fsMDIChild); }
};

// Builds a new MDI parent form for each test and makes it the application's main form. The tests
// attach the skin provider themselves, because they first create the form's window handle.
class MdiHandlerTest : public WindowSkinTest {
protected:
    void SetUp() override {
        WindowSkinTest::SetUp();
        form = new fw::TForm(fw::Application);
        form->SetFormStyle(fw::fsMDIForm);
        form->SetBounds(20, 20, 500, 400);
        fw::Application->SetMainForm(form);
    }
    // The provider and the children are created with the form as owner and no test deletes them.
    // The form goes before the base fixture is torn down.
    void TearDown() override {
        delete form;
        fw::Application->SetMainForm(nullptr);
        WindowSkinTest::TearDown();
    }
    fw::TForm* form = nullptr;
};

TEST_F(MdiHandlerTest, ClientPaintsTheMdiAreaAndShowsBarsForChildrenOutside) {
    form->HandleNeeded();
    auto* p = new TsSkinProvider(form);
    form->Show();
    Pump();
    ASSERT_NE(p->MDISupport, nullptr);
    // The handler belongs to the MDI client window inside the form, not to the form's own window.
    TmvMDIWnd* h = p->MDISupport->ClientHandler;
    ASSERT_NE(h, nullptr);
    const win::HWND client = form->ClientHandle();
    EXPECT_EQ(h->WndHandle, client);
    EXPECT_EQ(h->MDIParentForm, form);
    EXPECT_EQ(h->ProviderSkinData, p->SkinData());

    std::vector<fw::TForm*> kids;
    for (int i = 0; i < 3; ++i) {
        auto* c = new MdiChildForm(form);
        // Staggered so that the last child ends at (170, 130), well inside the client of a 500 by
        // 400 form. That leaves the bottom-right corner free for the pixel check.
        c->SetBounds(10 + 20 * i, 10 + 20 * i, 120, 80);
        c->Show();
        kids.push_back(c);
    }
    Pump();
    ASSERT_EQ(form->MDIChildCount(), 3);
    win::RECT cr;
    win::GetClientRect(client, &cr);
    // All children inside: no bars; the free part of the client shows the skin's MDI area.
    EXPECT_FALSE(h->HorzBar->Visible);
    EXPECT_FALSE(h->VertBar->Visible);
    // RDW_UPDATENOW paints before the call returns, so the pixel read below cannot see an older
    // picture.
    win::RedrawWindow(client, nullptr, nullptr, win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW);
    Pump();
    EXPECT_EQ(Decode(ClientPixel(client, cr.right - 10, cr.bottom - 10)),
              Diag(kMdiArea, 0, diag::Back, diag::Colours));

    // One child beyond the right edge: the horizontal bar appears, skinned.
    kids[2]->SetBounds(cr.right - 40, 30, 120, 80);
    Pump();
    Pump();
    EXPECT_TRUE(h->HorzBar->Visible);
    EXPECT_FALSE(h->VertBar->Visible);
    win::RECT wr;
    // The bar rectangle is in screen coordinates while At takes window coordinates, hence the
    // subtraction. The extra pixel lands on the corner piece of the left arrow.
    win::GetWindowRect(client, &wr);
    win::RECT bar;
    MV_GetHScrollRect(h, client, bar);
    EXPECT_EQ(At(client, bar.left - wr.left + 1, bar.top - wr.top + 1),
              Diag(kBtnLeft, 0, diag::TL, diag::BordersMask));
    // Back inside: the bar goes again.
    kids[2]->SetBounds(50, 50, 120, 80);
    Pump();
    Pump();
    EXPECT_FALSE(h->HorzBar->Visible);
}

// Thumb drags of the client's bars: the client scrolls itself, and only once, on release.
TEST_F(MdiHandlerTest, ThumbMovesTheClientOnReleaseOnly) {
    form->HandleNeeded();
    auto* p = new TsSkinProvider(form);
    form->Show();
    Pump();
    TmvMDIWnd* h = p->MDISupport->ClientHandler;
    ASSERT_NE(h, nullptr);
    const win::HWND client = form->ClientHandle();
    auto* child = new MdiChildForm(form);
    child->Show();
    Pump();
    win::RECT cr;
    win::GetClientRect(client, &cr);
    // 200 wide from 40 before the edge puts 160 pixels outside, which brings up the horizontal
    // bar.
    child->SetBounds(cr.right - 40, 10, 200, 80);
    Pump();
    Pump();
    ASSERT_TRUE(h->HorzBar->Visible);
    // Sends the question put before a scroll: the scroll code is in the low word of lParam, the
    // scroll message in the high word. The client answers 1 for both thumb codes and 0 for an
    // arrow step.
    auto before = [&](int code) {
        return win::SendMessage(
            client, SM_MORVANTCMD, win::MAKEWPARAM(0, SKC_BEFORESCROLL),
            win::MAKELONG(static_cast<win::WORD>(code), static_cast<win::WORD>(win::WM_HSCROLL)));
    };
    EXPECT_EQ(before(win::SB_THUMBTRACK), 1);
    EXPECT_EQ(before(win::SB_THUMBPOSITION), 1);
    EXPECT_EQ(before(win::SB_LINEDOWN), 0);
    // Scrolling an MDI client moves its children, so the child's left screen edge measures the
    // scroll.
    auto left = [&] {
        win::RECT r;
        win::GetWindowRect(child->Handle(), &r);
        return r.left;
    };
    const int start = left();
    win::SendMessage(client, win::WM_HSCROLL, win::MAKEWPARAM(win::SB_THUMBTRACK, 5), 5);
    Pump();
    EXPECT_EQ(left(), start);
    win::SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = win::SIF_ALL;
    // Read before the release, because the expected shift starts from the position held until
    // then.
    win::GetScrollInfo(client, win::SB_HORZ, &si);
    FormsState().nLastSBPos = 3;
    win::SendMessage(client, win::WM_HSCROLL, win::MAKEWPARAM(win::SB_THUMBPOSITION, 3), 3);
    Pump();
    // With nPos and nMin both 0, for example, the shift is (0 - 0 - 3 + 1) * 8 = -16, so the child
    // moves 16 pixels left.
    EXPECT_EQ(left(), start + (si.nPos - si.nMin - 3 + 1) * 8);
    // Puts back the value that was overwritten by hand above, so the 3 does not carry over into
    // later tests.
    FormsState().nLastSBPos = -1;
}

}  // namespace
}  // namespace qorvel::test
