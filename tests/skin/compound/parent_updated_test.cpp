// The end of a parent's update (SKC_PARENTUPDATED) as each kind of skinned control answers it:
// whether its wait ends, and whether it is painted at once, has its frame painted, or is left to the
// message loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "framework/vcl/forms.h"
#include "skin/compound/list_view.h"
#include "skin/compound/page_control.h"
#include "skin/compound/scroll_box.h"
#include "skin/compound/splitter.h"
#include "skin/compound/status_bar.h"
#include "skin/compound/tab_control.h"
#include "skin/compound/tool_bar.h"
#include "skin/compound/tree_view.h"
#include "skin/controls/frame_adapter.h"
#include "skin/controls/gauge.h"
#include "skin/controls/group_box.h"
#include "skin/controls/mask_edit.h"
#include "skin/controls/panel.h"
#include "skin/controls/skinned_button.h"
#include "skin/controls/skinned_combo.h"
#include "skin/controls/skinned_edit.h"
#include "skin/controls/speed_button.h"
#include "skin/core/common_data.h"
#include "skin/core/messages.h"
#include "skin/core/vcl_utils.h"
#include "skin/forms/skin_provider.h"
#include "tests/skin/controls/diagnostic_form_fixture.h"
#include "tests/support/win_support.h"

namespace qorvel::test {
namespace {

using namespace skin;

class ParentUpdatedTest : public DiagnosticFormTest {};

// A control placed for the command, its skin state, what the test frees after (null: nothing) and a
// window of the control's own that the control repaints beside itself (null: none).
struct UpdatedControl {
    fw::TControl* control;
    TsCommonData* data;
    fw::TComponent* owned;
    win::HWND part = nullptr;
};
template <class T>
UpdatedControl PlaceUpdated(fw::TForm* form) {
    auto* c = new T(form);
    c->SetBounds(20, 20, 160, 80);
    c->SetParent(form);
    return UpdatedControl{c, c->SkinData(), c};
}

// A frame with an adapter of its own.
UpdatedControl PlaceFrame(fw::TForm* form) {
    auto* f = new fw::TFrame(form);
    f->SetBounds(20, 20, 160, 80);
    f->SetParent(form);
    auto* adapter = new TsFrameAdapter(f);
    return UpdatedControl{f, adapter->SkinData(), f};
}

// A form of its own, skinned by its provider.
UpdatedControl PlaceForm(fw::TForm*) {
    auto* f = new fw::TForm(fw::Application);
    f->SetBounds(60, 60, 240, 160);
    auto* provider = new TsSkinProvider(f);
    f->Show();
    return UpdatedControl{f, provider->SkinData(), f};
}

// A page control with one page: the page is its part.
UpdatedControl PlacePages(fw::TForm* form) {
    UpdatedControl p = PlaceUpdated<TsPageControl>(form);
    auto* pages = static_cast<TsPageControl*>(p.control);
    auto* sheet = new TsTabSheet(pages);
    sheet->SetPageControl(pages);
    pages->SetActivePage(sheet);
    p.part = sheet->Handle();
    EXPECT_NE(p.part, nullptr);
    return p;
}

// A panel with a windowed child: the child is its part.
UpdatedControl PlacePanelWithChild(fw::TForm* form) {
    UpdatedControl p = PlaceUpdated<TsPanel>(form);
    auto* child = new fw::TPanel(p.control);
    child->SetBounds(10, 10, 40, 30);
    child->SetParent(static_cast<fw::TWinControl*>(p.control));
    p.part = child->Handle();
    return p;
}

// A list in report style: its header is its part.
UpdatedControl PlaceList(fw::TForm* form) {
    UpdatedControl p = PlaceUpdated<TsListView>(form);
    auto* list = static_cast<TsListView*>(p.control);
    list->SetViewStyle(fw::vsReport);
    list->Columns()->Add()->SetCaption("Tank");
    list->HandleNeeded();
    p.part = list->SkinnedHeader();
    EXPECT_NE(p.part, nullptr);
    return p;
}

TEST_F(ParentUpdatedTest, WaitEndsAndTheControlRedrawsAsItsKindWants) {
    struct Kind {
        const char* name;
        std::function<UpdatedControl(fw::TForm*)> place;
    };
    const Kind button{"button", PlaceUpdated<TsButton>}, combo{"combo box", PlaceUpdated<TsComboBox>},
        gauge{"gauge", PlaceUpdated<TsGauge>}, edit{"edit", PlaceUpdated<TsEdit>},
        mask{"mask edit", PlaceUpdated<TsMaskEdit>}, panel{"panel", PlaceUpdated<TsPanel>},
        splitter{"splitter", PlaceUpdated<TsSplitter>}, tree{"tree view", PlaceUpdated<TsTreeView>},
        toolBar{"tool bar", PlaceUpdated<TsToolBar>}, tabs{"tab control", PlaceUpdated<TsTabControl>},
        speed{"speed button", PlaceUpdated<TsSpeedButton>}, status{"status bar", PlaceUpdated<TsStatusBar>},
        scrollBox{"scroll box", PlaceUpdated<TsScrollBox>}, frame{"frame", PlaceFrame},
        provider{"form", PlaceForm}, group{"group box", PlaceUpdated<TsGroupBox>},
        pages{"page control", PlacePages}, list{"list view", PlaceList},
        parentPanel{"panel with a child", PlacePanelWithChild};
    struct Case {
        const Kind& kind;
        bool waiting;
        bool active;
        bool stillWaiting;
        bool paintedAtOnce;         // WM_PAINT inside the command (a graphic control: its parent's)
        bool framePainted;          // WM_NCPAINT inside the command
        bool pending;               // an update region is left to the message loop
        bool partPending = false;   // the control's part, made stale first, is left stale
        bool formUpdating = false;  // the form still updates when the command comes
        bool partTold = false;      // the part's window hears the command after the control
    };
    const Case cases[] = {
        // Painted from their cache: repainted at once.
        {button, true, true, false, true, false, false},
        {combo, true, true, false, true, false, false},
        {gauge, true, true, false, true, false, false},
        {splitter, true, true, false, true, false, false},
        // An edit's frame is its non-client area, which a repaint leaves alone.
        {edit, true, true, false, true, true, false},
        // Erased and left to the loop, its frame painted at once.
        {mask, true, true, false, false, true, true},
        // The tree paints its own background: only its frame.
        {tree, true, true, false, true, true, false},
        {toolBar, true, true, false, true, true, false},
        {tabs, true, true, false, false, false, true},
        {panel, true, true, false, true, true, false},
        // Nothing waited, nothing to do.
        {button, false, true, false, false, false, false},
        {edit, false, true, false, false, false, false},
        {tree, false, true, false, false, false, false},
        {tabs, false, true, false, false, false, false},
        {panel, false, true, false, false, false, false},
        {gauge, false, true, false, false, false, false},
        // With the skin off, the controls that answer before they ask whether they are skinned
        // still end their wait and redraw; the others leave the command to the framework.
        {combo, true, false, false, true, false, false},
        {gauge, true, false, false, true, false, false},
        {mask, true, false, false, false, true, true},
        {tree, true, false, false, false, true, false},
        {toolBar, true, false, false, true, true, false},
        {button, true, false, true, false, false, false},
        {splitter, true, false, true, false, false, false},
        {edit, true, false, true, false, false, false},
        {tabs, true, false, true, false, false, false},
        {panel, true, false, true, false, false, false},
        // On its own flag alone, the ancestors not asked: a speed button, a status bar, a frame and
        // a form end their wait whether their parent still updates or not.
        {speed, true, true, false, true, false, false},
        {speed, false, true, false, false, false, false},
        {speed, true, false, false, true, false, false},
        {status, true, true, false, true, true, false},
        {status, false, true, false, false, false, false},
        {status, true, false, false, true, true, false},
        {scrollBox, true, true, false, false, false, true},
        {scrollBox, false, true, false, false, false, false},
        {scrollBox, true, false, false, false, false, true},
        {frame, true, true, false, true, false, false},
        {frame, false, true, false, false, false, false},
        {frame, true, false, true, false, false, false},
        {provider, true, true, false, false, false, true},
        {provider, false, true, false, false, false, false},
        {provider, true, false, true, false, false, false},
        // A container on its own flag, redrawn at once.
        {group, true, true, false, true, true, false},
        {group, false, true, false, false, false, false},
        {group, true, false, true, false, false, false},
        // The page control is redrawn with its page, and the page hears the command after.
        {pages, true, true, false, true, true, false, true},
        {pages, false, true, false, false, false, false, true},
        {pages, true, false, false, true, true, false, true},
        // The list's scroll bars end its wait and redraw it; the list paints its header each time.
        {list, true, true, false, true, true, false, false},
        {list, false, true, false, false, false, false, false},
        {list, false, false, false, false, false, false, false},
        // The form still updating: a container waits on, unpainted; the others end their wait and
        // paint, and those whose paint asks the ancestors (status bar, button) wait again.
        {group, true, true, true, false, false, false, false, true},
        {panel, true, true, true, false, false, false, false, true},
        {status, true, true, true, true, true, false, false, true},
        {scrollBox, true, true, false, false, false, true, false, true},
        {frame, true, true, false, true, false, false, false, true},
        {speed, true, true, false, true, false, false, false, true},
        {button, true, true, true, true, false, false, false, true},
        // A panel tells its children whether it waited or not, since their background is its picture.
        {parentPanel, true, true, false, true, true, false, false, false, true},
        {parentPanel, false, true, false, false, false, false, true, false, true},
        {parentPanel, true, true, true, false, false, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind.name) + (c.waiting ? ", waiting" : ", not waiting") +
                     (c.active ? "" : ", manager off") + (c.formUpdating ? ", form updating" : ""));
        manager->SetActive(true);
        const UpdatedControl p = c.kind.place(form);
        Process();
        manager->SetActive(c.active);
        Process();
        auto* windowed = dynamic_cast<fw::TWinControl*>(p.control);
        const win::HWND h = windowed != nullptr ? windowed->Handle() : form->Handle();
        MessageSpy spy;
        spy.Watch(h);
        if (p.part != nullptr) spy.Watch(p.part);
        win::ValidateRect(h, nullptr);
        if (p.part != nullptr) win::InvalidateRect(p.part, nullptr, win::TRUE);
        p.data->UpdatingFlag = c.waiting;
        form->Perform(SM_MORVANTCMD, MakeSkinCommand(SKC_SETUPDATING, c.formUpdating ? 1 : 0), 0);
        ASSERT_EQ(GetBoolMsg(form, SKC_GETUPDATING), c.formUpdating);
        spy.Clear();
        p.control->Perform(SM_MORVANTCMD, MakeSkinCommand(SKC_PARENTUPDATED), 0);
        form->Perform(SM_MORVANTCMD, MakeSkinCommand(SKC_SETUPDATING, 0), 0);
        EXPECT_EQ(p.data->UpdatingFlag, c.stillWaiting);
        EXPECT_EQ(spy.Count(h, win::WM_PAINT) > 0, c.paintedAtOnce);
        EXPECT_EQ(spy.Count(h, win::WM_NCPAINT) > 0, c.framePainted);
        EXPECT_EQ(win::GetUpdateRect(h, nullptr, win::FALSE) != win::FALSE, c.pending);
        if (p.part != nullptr) {
            EXPECT_EQ(win::GetUpdateRect(p.part, nullptr, win::FALSE) != win::FALSE, c.partPending);
            const auto& log = spy.Log();
            EXPECT_EQ(std::any_of(log.begin(), log.end(),
                                  [&](const SpiedMessage& m) {
                                      return m.hwnd == p.part && m.message == SM_MORVANTCMD &&
                                             SkinCommandOf(m.wParam) == SKC_PARENTUPDATED;
                                  }),
                      c.partTold);
        }
        delete p.owned;
        Process();
    }
}

}  // namespace
}  // namespace qorvel::test
