// A form holding one of every standard control the skin's class lists name, on a real X server (a
// private Xvfb), shot first as the platform draws it and then skinned by a provider in each of our
// complete skins (<build>/screenshots/standard_controls_<skin>.png for a reviewer). Every control
// gets a handler from the form's control adapter and none of them looks as the platform drew it.
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/bars.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/comctrls.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/grids.h"
#include "framework/vcl/listview.h"
#include "framework/vcl/panels.h"
#include "framework/vcl/speedbtn.h"
#include "framework/vcl/stdctrls.h"
#include "framework/vcl/tabs.h"
#include "platform/controls/commctrl.h"
#include "skin/core/defaults.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/ctrl_adapter.h"
#include "skin/forms/skin_provider.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/support/png_writer.h"
#include "tests/support/x11_fixture.h"

namespace {

// Compares two screenshots of the same form, before and after a skin is applied, control by
// control. For each skin the test builds a fresh form, records each control it wants judged in a
// list of Placed rows, and takes the plain shot. The same rows then fill the manager's class
// lists, which must happen before the provider creates its adapter. After a full redraw and a
// second shot, the rows are walked once more to check handlers and count changed pixels. Both
// shots are read at the same coordinates, so the form must not move between them.
class StandardControlsOnScreen : public qorvel::x11test::OnScreenTest {
protected:
    StandardControlsOnScreen() : OnScreenTest(qorvel::x11test::ScreenOptions().Tools({"xwd"})) {}
    void SetUp() override {
        OnScreenTest::SetUp();
        // The base class may have stopped the test already; nothing further is initialised then.
        if (SetUpStopped()) return;
        fw::InitApplicationObjects();
        win::InitCommonControls();
    }
    void TearDown() override { OnScreenTest::TearDown(); }
};

// Below the tool bar, which takes the top of the form.
constexpr int kToolBarRoom = 32;

// Creates a control with the parent's owner, or the parent itself if it has none. The form here is
// owned by fw::Application, so controls placed on it are owned by the application and only
// parented to the form.
template <class T>
T* Place(fw::TWinControl* parent, int x, int y, int w, int h) {
    auto* c = new T(parent->Owner() != nullptr ? parent->Owner() : parent);
    c->SetParent(parent);
    // Callers give y as if there were no tool bar: the edit asked for at 16 lands at 48.
    c->SetBounds(x, y + kToolBarRoom, w, h);
    return c;
}

// Ties a control to the class list it belongs in: kind is the index of the list and cls the line
// written there, so cls must match the control's class name.
struct Placed {
    fw::TControl* control;
    skin::TmvThirdPartyTypes kind;
    const char* cls;
};

TEST_F(StandardControlsOnScreen, EveryListedControlIsSkinnedInBothSkins) {
    ::mkdir(QORVEL_BINARY_DIR "/screenshots", 0755);
    for (const char* skinName : {"Daylight", "Nightfall"}) {
        SCOPED_TRACE(skinName);
        auto form = std::make_unique<fw::TForm>(fw::Application);
        form->SetBounds(20, 20, 760, 540);
        form->SetCaption("Standard controls");
        fw::TForm* f = form.get();
        std::vector<Placed> placed;
        auto* edit = Place<fw::TEdit>(f, 16, 16, 160, 24);
        edit->SetText("Edit");
        placed.push_back({edit, skin::tpEdit, "TEdit"});
        auto* memo = Place<fw::TMemo>(f, 16, 52, 160, 80);
        // Twelve lines in a box 80 pixels high leave under 7 pixels each, so the text overflows
        // and the scroll bar has a range.
        for (int i = 1; i <= 12; ++i) memo->Lines()->Add("Memo line " + std::to_string(i));
        memo->SetScrollBars(fw::ssVertical);
        placed.push_back({memo, skin::tpEdit, "TMemo"});
        auto* list = Place<fw::TListBox>(f, 16, 144, 160, 80);
        for (int i = 1; i <= 12; ++i) list->Items()->Add("List item " + std::to_string(i));
        placed.push_back({list, skin::tpEdit, "TListBox"});
        auto* button = Place<fw::TButton>(f, 200, 16, 100, 26);
        button->SetCaption("Button");
        placed.push_back({button, skin::tpButton, "TButton"});
        auto* bit = Place<fw::TBitBtn>(f, 200, 52, 100, 26);
        bit->SetCaption("Bit button");
        placed.push_back({bit, skin::tpBitBtn, "TBitBtn"});
        auto* check = Place<fw::TCheckBox>(f, 200, 90, 120, 22);
        check->SetCaption("Check box");
        check->SetChecked(true);
        placed.push_back({check, skin::tpCheckBox, "TCheckBox"});
        auto* radio = Place<fw::TRadioButton>(f, 200, 116, 120, 22);
        radio->SetCaption("Radio button");
        // Shares its kind with the check box, so both names end up in one list.
        placed.push_back({radio, skin::tpCheckBox, "TRadioButton"});
        auto* combo = Place<fw::TComboBox>(f, 200, 146, 140, 24);
        combo->SetStyle(fw::csDropDownList);
        for (int i = 1; i <= 5; ++i) combo->Items()->Add("Choice " + std::to_string(i));
        combo->SetItemIndex(0);
        placed.push_back({combo, skin::tpComboBox, "TComboBox"});
        auto* speed = Place<fw::TSpeedButton>(f, 200, 182, 100, 26);
        speed->SetCaption("Speed");
        placed.push_back({speed, skin::tpSpeedButton, "TSpeedButton"});
        auto* group = Place<fw::TGroupBox>(f, 360, 16, 180, 90);
        group->SetCaption("Group box");
        placed.push_back({group, skin::tpGroupBox, "TGroupBox"});
        auto* panel = Place<fw::TPanel>(f, 560, 16, 180, 90);
        panel->SetCaption("Panel");
        placed.push_back({panel, skin::tpPanel, "TPanel"});
        auto* grid = Place<fw::TStringGrid>(f, 360, 120, 380, 110);
        placed.push_back({grid, skin::tpGrid, "TStringGrid"});
        auto* view = Place<fw::TListView>(f, 16, 240, 240, 120);
        // Column headers show only in the report style, so it is set along with the columns.
        view->SetViewStyle(fw::vsReport);
        view->Columns()->Add()->SetCaption("Name");
        view->Columns()->Add()->SetCaption("Value");
        placed.push_back({view, skin::tpListView, "TListView"});
        auto* tree = Place<fw::TTreeView>(f, 270, 240, 160, 120);
        fw::TTreeNode* root = tree->Items()->Add(nullptr, "Channels");
        tree->Items()->AddChild(root, "Channel 1");
        placed.push_back({tree, skin::tpTreeView, "TTreeView"});
        auto* tabs = Place<fw::TTabControl>(f, 450, 240, 290, 120);
        tabs->Tabs()->Add("First");
        tabs->Tabs()->Add("Second");
        placed.push_back({tabs, skin::tpTabControl, "TTabControl"});
        auto* pages = Place<fw::TPageControl>(f, 16, 372, 300, 80);
        auto* page = new fw::TTabSheet(f);
        // The sheet joins its page control through this call. It gets no Placed row, so it is not
        // judged separately.
        page->SetPageControl(pages);
        page->SetCaption("Page");
        placed.push_back({pages, skin::tpPageControl, "TPageControl"});
        // The tool bar and status bar bypass Place: they are owned by the form and get no bounds
        // here.
        auto* tools = new fw::TToolBar(f);
        tools->SetParent(f);
        placed.push_back({tools, skin::tpToolBar, "TToolBar"});
        auto* status = new fw::TStatusBar(f);
        status->SetParent(f);
        status->SetSimplePanel(true);
        status->SetSimpleText("Status bar");
        placed.push_back({status, skin::tpStatusBar, "TStatusBar"});
        form->Show();
        // Waits for the X window to exist before waiting for its contents; a shot taken too early
        // would make a false baseline.
        ASSERT_TRUE(qorvel::x11test::PumpUntil([&] { return win::x11::XWindowOf(form->Handle()) != 0; }));
        ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows(form->Handle()));
        // The baseline has to be taken before the manager and provider exist.
        qorvel::x11test::Screenshot plain;
        ASSERT_TRUE(qorvel::x11test::TakeScreenshot(&plain));

        std::unique_ptr<skin::TsSkinManager> sm = diag::LoadDiagnostic(skinName);
        sm->SetAllowGlowing(false);
        // Drops whatever the lists held, so that just the names of the placed controls decide what
        // is adapted.
        for (auto& l : sm->ThirdPartyLists) l->Clear();
        std::vector<std::string> names(skin::kThirdPartyTypeCount);
        // Names of one kind are joined, one per line: the tpEdit entry becomes TEdit, TMemo and
        // TListBox on three lines.
        for (const Placed& p : placed) names[static_cast<std::size_t>(p.kind)] += std::string(p.cls) + "\n";
        for (int i = 0; i < skin::kThirdPartyTypeCount; ++i)
            sm->ThirdPartyLists[static_cast<std::size_t>(i)]->SetText(names[static_cast<std::size_t>(i)]);
        auto* provider = new skin::TsSkinProvider(f);
        provider->AdapterCreate();
        // Children and window frames are included, since borders and scroll bars lie outside the
        // client areas and would otherwise keep their old drawing.
        win::RedrawWindow(form->Handle(), nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW |
                              win::RDW_FRAME);
        ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows(form->Handle()));
        qorvel::x11test::Screenshot shot;
        ASSERT_TRUE(qorvel::x11test::TakeScreenshot(&shot));
        // Written before the checks, so the picture is there even when one of them fails.
        qorvel::test::WritePng(
            std::string(QORVEL_BINARY_DIR "/screenshots/standard_controls_") + skinName + ".png",
            shot.pixels.data(), shot.width, shot.height);
        ASSERT_NE(provider->CtrlAdapter, nullptr);
        for (const Placed& p : placed) {
            SCOPED_TRACE(p.cls);
            // Windowed controls are adapted items with a handler; the speed button paints through
            // its own handler of the parent and is judged by its pixels alone.
            if (p.control->Is<fw::TWinControl>()) {
                // A negative index means the adapter has no item for the control; the assertion
                // ends the test before GetItem could be called with it.
                const int i = provider->CtrlAdapter->IndexOf(p.control);
                ASSERT_GE(i, 0) << "not adapted";
                EXPECT_NE(provider->CtrlAdapter->GetItem(i)->WndHandler, nullptr) << "no handler";
            }
            // The control's rectangle on the screen is not the platform's drawing of it.
            win::RECT r = p.control->BoundsRect();
            // BoundsRect is relative to the parent's client area, so that area's screen origin is
            // added to reach screenshot coordinates.
            win::POINT o{0, 0};
            win::ClientToScreen(p.control->Parent()->Handle(), &o);
            int differ = 0, seen = 0;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) {
                    const int sx = o.x + x, sy = o.y + y;
                    // Pixels off the screen are left out of both counts, so a partly visible
                    // control is judged by its visible part.
                    if (sx < 0 || sy < 0 || sx >= shot.width || sy >= shot.height) continue;
                    // The mask drops the top byte, so only the colour is compared.
                    differ += (shot.At(sx, sy) & 0xFFFFFFu) != (plain.At(sx, sy) & 0xFFFFFFu) ? 1 : 0;
                    ++seen;
                }
            ASSERT_GT(seen, 0);
            // More than a fiftieth of the visible pixels must change. The edit, 160 by 24, has
            // 3840 pixels when fully visible; 3840 / 50 is 76, so at least 77 must differ.
            EXPECT_GT(differ, seen / 50) << differ << " of " << seen << " pixels changed";
        }
        // The provider goes first, while the form that owns it and the manager still exist; the
        // manager goes last.
        delete provider;
        form.reset();
        sm.reset();
        // Lets the screen settle without the form before the next skin's plain shot is taken.
        EXPECT_TRUE(qorvel::x11test::PumpUntilScreenShows());
    }
}

}  // namespace
