// A skinned form's edits, lists and combo boxes on a real X server (a private Xvfb): the form's
// control adapter gives them their handlers, the combo box's list is dropped, and the screen is
// shot in both of our skins (<build>/screenshots/edit_controls_<skin>.png for a reviewer). In the
// diagnostic skin the frames, the combo button and the bars carry their sections' codes.
#include <sys/stat.h>

#include <memory>
#include <set>
#include <string>

#include "framework/vcl/forms.h"
#include "framework/vcl/stdctrls.h"
#include "platform/controls/combobox.h"
#include "skin/core/defaults.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/ctrl_adapter.h"
#include "skin/forms/skin_provider.h"
#include "skin/windows/combo_wnd.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/support/png_writer.h"
#include "tests/support/x11_fixture.h"

namespace {

// Fixture for tests that need real windows on a screen. It names xwd as a tool the run depends on,
// and the base class does the rest of the screen handling.
class EditControlsOnScreen : public qorvel::x11test::OnScreenTest {
protected:
    EditControlsOnScreen() : OnScreenTest(qorvel::x11test::ScreenOptions().Tools({"xwd"})) {}
    void SetUp() override {
        OnScreenTest::SetUp();
        // A stop inside the base SetUp only leaves that function, so it has to be asked for here
        // before the application objects are touched.
        if (SetUpStopped()) return;
        fw::InitApplicationObjects();
    }
    void TearDown() override { OnScreenTest::TearDown(); }
};

// Creates a control with the form as both owner and parent. The returned pointer is borrowed: the
// form frees the control, so callers must not delete it.
template <class T>
T* Place(fw::TForm* form, int x, int y, int w, int h) {
    auto* c = new T(form);
    c->SetParent(form);
    c->SetBounds(x, y, w, h);
    return c;
}

TEST_F(EditControlsOnScreen, EditsListsAndCombosInBothSkins) {
    ::mkdir(QORVEL_BINARY_DIR "/screenshots", 0755);
    for (const char* skinName : {"Diagnostic", "Daylight"}) {
        SCOPED_TRACE(skinName);
        // Declared before the form, so an ASSERT that leaves the test early still destroys the
        // form first and the skin manager after it.
        std::unique_ptr<skin::TsSkinManager> sm = diag::LoadDiagnostic(skinName);
        // Class names, one per line. They are set before the provider exists, and the count of
        // five handlers below relies on them.
        sm->ThirdPartyLists[skin::tpEdit]->SetText("TEdit\nTMemo\nTListBox");
        sm->ThirdPartyLists[skin::tpComboBox]->SetText("TComboBox");
        auto form = std::make_unique<fw::TForm>(fw::Application);
        form->SetBounds(60, 40, 460, 330);
        form->SetCaption("Edits, lists and combo boxes");
        auto* edit = Place<fw::TEdit>(form.get(), 16, 16, 180, 24);
        edit->SetText("A skinned edit");
        auto* memo = Place<fw::TMemo>(form.get(), 16, 56, 180, 110);
        memo->SetScrollBars(fw::ssVertical);
        // Twenty lines in a box 110 pixels high overflow it, which gives the vertical bar
        // something to scroll.
        for (int i = 1; i <= 20; ++i) memo->Lines()->Add("Memo line " + std::to_string(i));
        auto* list = Place<fw::TListBox>(form.get(), 16, 180, 180, 100);
        for (int i = 1; i <= 20; ++i) list->Items()->Add("List item " + std::to_string(i));
        auto* combo = Place<fw::TComboBox>(form.get(), 230, 16, 190, 24);
        combo->SetStyle(fw::csDropDownList);
        for (int i = 1; i <= 20; ++i) combo->Items()->Add("Choice " + std::to_string(i));
        combo->SetItemIndex(2);
        auto* editable = Place<fw::TComboBox>(form.get(), 230, 250, 190, 24);
        for (int i = 1; i <= 5; ++i) editable->Items()->Add("Entry " + std::to_string(i));
        editable->SetText("Typed text");
        form->HandleNeeded();
        // Owned by the form, hence no delete.
        auto* provider = new skin::TsSkinProvider(form.get());
        form->Show();
        ASSERT_TRUE(qorvel::x11test::PumpUntil([&] { return win::x11::XWindowOf(form->Handle()) != 0; }));
        ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows(form->Handle()));
        ASSERT_NE(provider->CtrlAdapter, nullptr);
        // One edit, one memo, one list box and two combo boxes make five.
        EXPECT_EQ(provider->CtrlAdapter->Count(), 5);
        // The combo box's list, dropped, gets its own handler.
        win::SendMessage(combo->Handle(), win::CB_SHOWDROPDOWN, win::TRUE, 0);
        ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows());
        auto* comboHandler =
            dynamic_cast<skin::TmvComboBoxWnd*>(skin::Mv_GetScrollWndFromHwnd(combo->Handle()));
        ASSERT_NE(comboHandler, nullptr);
        EXPECT_NE(comboHandler->ListHandler, nullptr);
        ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows());
        qorvel::x11test::Screenshot shot;
        ASSERT_TRUE(qorvel::x11test::TakeScreenshot(&shot));
        // Saved ahead of the pixel checks, so a wrong colour still leaves its picture to look at.
        qorvel::test::WritePng(
            std::string(QORVEL_BINARY_DIR "/screenshots/edit_controls_") + skinName + ".png",
            shot.pixels.data(), shot.width, shot.height);
        // Reads a pixel by window coordinates: the window's screen origin is added, and the mask
        // drops the top byte, so 0xFF170102 becomes 0x170102.
        auto screen = [&](win::HWND h, int x, int y) {
            win::RECT wr{};
            win::GetWindowRect(h, &wr);
            return shot.At(wr.left + x, wr.top + y) & 0xFFFFFFu;
        };
        if (std::string(skinName) == "Diagnostic") {
            // The section code is the highest of the three colour bytes: 0x170102 >> 16 is 0x17,
            // which is 23.
            auto section = [&](win::HWND h, int x, int y) { return static_cast<int>(screen(h, x, y) >> 16); };
            win::RECT er{};
            win::GetWindowRect(edit->Handle(), &er);
            EXPECT_EQ(section(edit->Handle(), 0, (er.bottom - er.top) / 2), 23);  // EDIT frame
            EXPECT_EQ(section(list->Handle(), 0, 50), 23);
            EXPECT_EQ(section(combo->Handle(), 0, 12), 23);  // the adapter item's section
            const win::RECT b = comboHandler->ButtonRect();
            EXPECT_EQ(section(combo->Handle(), b.left + 1, b.top + 1), 25);  // COMBOBTN
            win::RECT mr{};
            win::GetWindowRect(memo->Handle(), &mr);
            // For the memo, 180 wide, this is x = 170, y = 4: inside the bar at the right edge,
            // near its top.
            EXPECT_EQ(section(memo->Handle(), mr.right - mr.left - 10, 4), 54);  // the up arrow
        }
        // This check runs for both skins. A memo filled with one flat colour would give a set of
        // size 1; frame, background, text and bar must yield at least four.
        std::set<std::uint32_t> colours;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 180; ++x) colours.insert(screen(memo->Handle(), x, y));
        EXPECT_GE(colours.size(), 4u);
        win::SendMessage(combo->Handle(), win::CB_SHOWDROPDOWN, win::FALSE, 0);
        EXPECT_TRUE(qorvel::x11test::PumpUntilScreenShows());
        // The form goes while its skin manager is still alive, and the screen settles before the
        // next skin starts.
        form.reset();
        EXPECT_TRUE(qorvel::x11test::PumpUntilScreenShows());
    }
}

}  // namespace
