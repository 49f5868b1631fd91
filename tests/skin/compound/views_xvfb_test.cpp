// The skinned list and tree views on a real X server (a private Xvfb), shot in both of our skins
// (<build>/screenshots/list_tree_views_<skin>.png for a reviewer). In the diagnostic skin the
// frames, the header columns and the selections carry their sections' codes.
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>

#include "framework/vcl/forms.h"
#include "platform/controls/commctrl.h"
#include "platform/controls/header.h"
#include "skin/compound/list_view.h"
#include "skin/compound/tree_view.h"
#include "skin/core/skin_manager.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/support/png_writer.h"
#include "tests/support/x11_fixture.h"

namespace {

// Shows one form with a report list beside a tree, once for each skin, and saves a screenshot of
// it. In each round the skin is loaded first, the controls are filled and the form is shown, and
// the picture is taken only after the screen has caught up with the header's late change. The
// section codes are then read from that same picture, in the Diagnostic round only; the other
// round checks that the form appears and can be shot.
class ViewsOnScreen : public qorvel::x11test::OnScreenTest {
protected:
    ViewsOnScreen() : OnScreenTest(qorvel::x11test::ScreenOptions().Tools({"xwd"})) {}
    void SetUp() override {
        OnScreenTest::SetUp();
        // Returning early from the base SetUp does not stop this one, so the flag is checked
        // before the application objects are created.
        if (SetUpStopped()) return;
        fw::InitApplicationObjects();
    }
    void TearDown() override { OnScreenTest::TearDown(); }
};

TEST_F(ViewsOnScreen, ListAndTreeViewsInBothSkins) {
    ::mkdir(QORVEL_BINARY_DIR "/screenshots", 0755);
    for (const char* skinName : {"Diagnostic", "Daylight"}) {
        SCOPED_TRACE(skinName);
        // Declared before the form, so that an ASSERT leaving the test early still destroys the
        // form first and the skin after it.
        std::unique_ptr<skin::TsSkinManager> sm = diag::LoadDiagnostic(skinName);
        auto form = std::make_unique<fw::TForm>(fw::Application);
        form->SetBounds(60, 40, 620, 360);
        form->SetCaption("List and tree views");
        auto* list = new skin::TsListView(form.get());
        list->SetBounds(12, 12, 330, 300);
        list->SetViewStyle(fw::vsReport);
        list->SetRowSelect(true);
        list->SetHideSelection(false);
        list->SetParent(form.get());
        for (const char* caption : {"Tank", "Level, mm", "Kind"}) {
            fw::TListColumn* c = list->Columns()->Add();
            c->SetCaption(caption);
            // Three columns of 110 make 330, the full width of the list.
            c->SetWidth(110);
        }
        // Thirty rows overflow the list's 300 pixels. The level runs from 97.5 for row 1 to 2910.5
        // for row 30, and each third row is a Probe.
        for (int i = 1; i <= 30; ++i) {
            fw::TListItem* item = list->Items()->Add();
            item->SetCaption("Tank " + std::to_string(i));
            item->SubItems()->Add(std::to_string(i * 97 % 3000) + ".5");
            item->SubItems()->Add(i % 3 == 0 ? "Probe" : "Pressure group");
        }
        // Index 2 is "Tank 3"; the selection check further down reads this same row.
        list->Items()->Item(2)->SetSelected(true);
        auto* tree = new skin::TsTreeView(form.get());
        tree->SetBounds(356, 12, 240, 300);
        tree->SetHideSelection(false);
        tree->SetParent(form.get());
        fw::TTreeNode* site = tree->Items()->Add(nullptr, "Site");
        for (const char* group : {"Probes", "Pressure groups", "Gas groups"}) {
            fw::TTreeNode* node = tree->Items()->AddChild(site, group);
            for (int i = 1; i <= 3; ++i) tree->Items()->AddChild(node, "Channel " + std::to_string(i));
            // False opens this node alone, not its children. With Site opened as well the tree
            // shows 1 + 3 + 9 = 13 rows.
            node->Expand(false);
        }
        site->Expand(false);
        tree->Loaded();  // as after reading from a form description
        tree->SetSelected(site->getFirstChild());
        form->Show();
        // The form's X window may not exist at once after Show, so its id is awaited before the
        // screen is compared.
        ASSERT_TRUE(qorvel::x11test::PumpUntil([&] { return win::x11::XWindowOf(form->Handle()) != 0; }));
        ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows(form->Handle()));
        // The header shows a sort arrow on its first column.
        win::HDITEM item{};
        // The mask limits the change to the format, leaving the column's caption and width alone.
        // The format is replaced as a whole, so the left alignment is given again along with the
        // arrow.
        item.mask = win::HDI_FORMAT;
        item.fmt = win::HDF_LEFT | win::HDF_SORTUP;
        win::SendMessage(list->SkinnedHeader(), win::HDM_SETITEMA, 0, reinterpret_cast<win::LPARAM>(&item));
        win::InvalidateRect(list->SkinnedHeader(), nullptr, win::TRUE);
        // Waits a second time, or the picture could be taken before the arrow is painted.
        ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows(form->Handle()));
        qorvel::x11test::Screenshot shot;
        ASSERT_TRUE(qorvel::x11test::TakeScreenshot(&shot));
        qorvel::test::WritePng(
            std::string(QORVEL_BINARY_DIR "/screenshots/list_tree_views_") + skinName + ".png",
            shot.pixels.data(), shot.width, shot.height);
        auto section = [&](win::HWND h, int x, int y) {
            win::RECT wr{};
            win::GetWindowRect(h, &wr);
            // x and y count from the window's top left corner on the screen. The section is the
            // third byte of the pixel: 0x170000 shifted right by 16 is 0x17, or 23.
            return static_cast<int>((shot.At(wr.left + x, wr.top + y) & 0xFFFFFFu) >> 16);
        };
        if (std::string(skinName) == "Diagnostic") {
            EXPECT_EQ(23, section(list->Handle(), 0, 150));  // EDIT frames
            EXPECT_EQ(23, section(tree->Handle(), 0, 150));
            EXPECT_EQ(49, section(list->SkinnedHeader(), 1, 10));  // COLHEADER
            const win::RECT row = list->Items()->Item(2)->DisplayRect(win::LVIR_BOUNDS);
            EXPECT_EQ(13, section(list->Handle(), row.left + 4, (row.top + row.bottom) / 2));  // SELECTION
        }
        // The form goes while its skin is still loaded, and the screen must settle before the next
        // skin's form is shown.
        form.reset();
        EXPECT_TRUE(qorvel::x11test::PumpUntilScreenShows());
    }
}

}  // namespace
