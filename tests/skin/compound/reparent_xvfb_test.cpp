// A skinned report list view given a new parent while it shows, on a real X server: a form with a
// skin provider, the list with rows, a header and a scroll bar, moved onto a panel and back. What
// the screen shows then must be what a full repaint of the form shows, in every shipped skin and
// with the skin off.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/forms.h"
#include "skin/compound/list_view.h"
#include "skin/controls/group_box.h"
#include "skin/controls/panel.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/skin_provider.h"
#include "skin/windows/edit_wnd.h"
#include "tests/skin/compound/skin_on_screen.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/support/png_writer.h"
#include "tests/support/x11_fixture.h"

namespace qorvel::test::reparent_xvfb {

using qorvel::x11test::PumpUntil;
using qorvel::x11test::PumpUntilScreenShows;
using qorvel::x11test::ServerPixels;

// Whether the window or a window inside it still has something to paint.
bool AnythingToPaint(win::HWND h) {
    // Only asks: with no rectangle to fill and no erasing, the call leaves the pending paint area
    // as it was, so polling does not disturb what it waits for.
    if (win::GetUpdateRect(h, nullptr, win::FALSE)) return true;
    // Each child window has a paint area of its own, so a parent with nothing to paint says
    // nothing about its children. The walk goes through the siblings and, by recursion, down to
    // the deepest window.
    for (win::HWND c = win::GetWindow(h, win::GW_CHILD); c != nullptr;
         c = win::GetWindow(c, win::GW_HWNDNEXT))
        if (AnythingToPaint(c)) return true;
    return false;
}

// Tells the parents apart in failure traces and in the names of the saved pictures.
std::string NameOf(const fw::TWinControl* parent) {
    return parent->ClassName();
}

// Builds the form anew for each skin and compares two readings of the screen. The form owns the
// panel, the group box and the list, so the raw pointers hold only as long as form_ does.
class ReparentOnScreen : public qorvel::x11test::SkinOnScreen {
protected:
    // The program's form: a provider, a skinned panel and a report list with more rows than it
    // shows, on the form itself.
    void ShowForm(const std::string& skinName) {
        // The skin is loaded before the form exists, so the controls are created with an active
        // skin.
        manager_ = diag::LoadDiagnostic(skinName);
        ASSERT_TRUE(manager_->SkinGlobals()->SkinActive);
        form_ = std::make_unique<fw::TForm>(fw::Application);
        new skin::TsSkinProvider(form_.get());
        form_->SetBounds(40, 40, 560, 360);
        form_->SetCaption("New parent");
        panel_ = new skin::TsPanel(form_.get());
        panel_->SetBounds(230, 10, 300, 280);
        panel_->SetParent(form_.get());
        // Lies over the panel's place and starts hidden. The test shows at most one of the two at
        // a time.
        groupBox_ = new skin::TsGroupBox(form_.get());
        groupBox_->SetCaption("Tanks");
        groupBox_->SetBounds(230, 10, 300, 290);
        groupBox_->SetParent(form_.get());
        groupBox_->SetVisible(false);
        list_ = new skin::TsListView(form_.get());
        list_->SetBounds(10, 10, 200, 260);
        list_->SetViewStyle(fw::vsReport);
        list_->SetParent(form_.get());
        for (const char* caption : {"Tank", "Level"}) {
            fw::TListColumn* c = list_->Columns()->Add();
            c->SetCaption(caption);
            c->SetWidth(90);
        }
        // Forty rows are more than a list 260 high can show, which brings up the scroll bar.
        for (int i = 1; i <= 40; ++i) {
            fw::TListItem* item = list_->Items()->Add();
            item->SetCaption("Tank " + std::to_string(i));
            // Varied numbers below 900: row 24 gives 888, and row 25 gives 925, which wraps to 25.
            item->SubItems()->Add(std::to_string(i * 37 % 900));
        }
        form_->Show();
        ASSERT_TRUE(PumpUntil([&] { return win::x11::XWindowOf(form_->Handle()) != 0; }));
        ASSERT_TRUE(Settled());
    }

    // The order matters: first the program must have nothing left to paint, then the server must
    // show the result. The second wait is skipped when the first one fails.
    bool Settled() {
        return PumpUntil([&] { return !AnythingToPaint(form_->Handle()); }) &&
               PumpUntilScreenShows(form_->Handle());
    }

    // Reads the whole window, frame and caption included, from the server's pixels and not from
    // the program's own buffers.
    std::vector<std::uint32_t> FormOnScreen() const {
        win::RECT r{};
        win::GetWindowRect(form_->Handle(), &r);
        return ServerPixels(r);
    }

    // Makes the reference picture by invalidating the frame, the background and all child windows
    // and painting them at once. The failure check is an EXPECT because a function that returns a
    // value cannot use ASSERT.
    std::vector<std::uint32_t> FormRepaintedWhole() {
        win::RedrawWindow(form_->Handle(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_FRAME | win::RDW_ALLCHILDREN |
                              win::RDW_UPDATENOW);
        EXPECT_TRUE(Settled());
        return FormOnScreen();
    }

    void TearDown() override {
        // The form goes before the manager whose skin its controls use.
        form_.reset();
        manager_.reset();
        SkinOnScreen::TearDown();
    }

    std::unique_ptr<skin::TsSkinManager> manager_;
    std::unique_ptr<fw::TForm> form_;
    skin::TsPanel* panel_ = nullptr;
    skin::TsGroupBox* groupBox_ = nullptr;
    skin::TsListView* list_ = nullptr;
};

// Runs 18 comparisons: three skins, each on and then off, each with three parents. The list starts
// on the form and goes to the panel, the group box and back to the form, so the round with the
// skin off starts from the same place.
TEST_F(ReparentOnScreen, ListGivenANewParentShowsWhatAFullRepaintShows) {
    for (const char* skinName : {"Diagnostic", "Nightfall", "Daylight"}) {
        SCOPED_TRACE(skinName);
        ShowForm(skinName);
        // An ASSERT in ShowForm leaves only that function, so the test has to stop here itself.
        if (HasFatalFailure()) return;
        for (const bool skinned : {true, false}) {
            SCOPED_TRACE(skinned ? "skinned" : "skin off");
            if (!skinned) {
                manager_->SetActive(false);
                ASSERT_TRUE(Settled());
            }
            for (fw::TWinControl* parent :
                 {static_cast<fw::TWinControl*>(panel_), static_cast<fw::TWinControl*>(groupBox_),
                  static_cast<fw::TWinControl*>(form_.get())}) {
                SCOPED_TRACE(NameOf(parent));
                // The new parent is shown, and the other container hidden, before the list moves.
                // On the way from the panel to the group box the list is therefore hidden with its
                // old parent and reappears in the new one.
                panel_->SetVisible(parent == panel_);
                groupBox_->SetVisible(parent == groupBox_);
                ASSERT_TRUE(Settled());
                list_->SetParent(parent);
                ASSERT_TRUE(Settled());
                // Must be read before the full repaint, which would paint over the very leftovers
                // the test looks for.
                const std::vector<std::uint32_t> shown = FormOnScreen();
                const std::vector<std::uint32_t> whole = FormRepaintedWhole();
                const std::string differences =
                    qorvel::x11test::PixelDifferences(shown, whole, form_->Width());
                EXPECT_EQ(differences, "");
                // The pictures of a failure, for a reviewer: <build>/test-snapshots/new_parent_*.png.
                if (!differences.empty()) {
                    ::mkdir(QORVEL_BINARY_DIR "/test-snapshots", 0755);
                    const std::string name = std::string(QORVEL_BINARY_DIR "/test-snapshots/new_parent_") +
                                             skinName + (skinned ? "" : "_off") + "_" + NameOf(parent);
                    qorvel::test::WritePng(name + "_shown.png", shown.data(), form_->Width(),
                                           form_->Height());
                    qorvel::test::WritePng(name + "_repainted.png", whole.data(), form_->Width(),
                                           form_->Height());
                }
                // The skinned scroll bars have to survive each move while the skin is on, and stay
                // away while it is off.
                EXPECT_EQ(list_->ScrollHandler() != nullptr, skinned);
            }
        }
        form_.reset();
        manager_.reset();
    }
}

}  // namespace qorvel::test::reparent_xvfb
