// The library's state record: ResetLibraryState gives every folder's part back as the start-up
// leaves it, the loader's and the compound folder's included, so no case leaves a value behind for
// the next.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "skin/compound/color_box.h"
#include "skin/compound/color_dialog.h"
#include "skin/compound/compound_state.h"
#include "skin/controls/controls_state.h"
#include "skin/core/core_state.h"
#include "skin/forms/forms_state.h"
#include "skin/graphics/graphics_state.h"
#include "skin/windows/windows_state.h"
#include "tests/skin/library_state_test.h"

using namespace skin;

namespace {

using StateRecordTest = qorvel::test::SkinLibraryTest;

TEST_F(StateRecordTest, ResetGivesEveryPartBackAsStartUpLeavesIt) {
    struct Part {
        const char* name;
        std::function<void()> change;
        std::function<bool()> fresh;
    };
    const Part parts[] = {
        {"core", [] { CoreState().mvAnimCount = 3; }, [] { return CoreState().mvAnimCount == 0; }},
        {"loader", [] { CoreState().Loader.Work.FileBytes = 4096; },
         [] { return CoreState().Loader.Work.FileBytes == 0; }},
        {"graphics", [] { GraphicsState().UseMVPng = false; }, [] { return GraphicsState().UseMVPng; }},
        {"forms", [] { FormsState().mvDlgMode = true; }, [] { return !FormsState().mvDlgMode; }},
        // A flag left set by a case that threw would switch the control adapters off in the next.
        {"forms adapter run", [] { FormsState().AdapterAdding = true; },
         [] { return !FormsState().AdapterAdding; }},
        {"forms main window command", [] { FormsState().MainWindowCommandBusy = true; },
         [] { return !FormsState().MainWindowCommandBusy; }},
        {"forms lock time", [] { FormsState().FormsLockedMs = 1234; },
         [] { return FormsState().FormsLockedMs == 0; }},
        {"windows", [] { WindowsState().DlgLeft = 40; }, [] { return WindowsState().DlgLeft == -1; }},
        {"controls", [] { ControlsState().PaintState = 1; }, [] { return ControlsState().PaintState == -1; }},
        {"compound", [] { CompoundState().DontFoldersGenerate = true; },
         [] { return !CompoundState().DontFoldersGenerate; }},
        // The colour boxes' shared dialog keeps custom colours: a reset must not hand them on.
        {"compound colour dialog",
         [] { CompoundState().ColorBoxDialog = std::make_unique<TsColorDialog>(nullptr); },
         [] { return ColorBoxDialog() == nullptr; }},
    };
    for (const Part& part : parts) {
        ASSERT_TRUE(part.fresh()) << part.name << " as the start-up leaves it";
        part.change();
    }
    for (const Part& part : parts) ASSERT_FALSE(part.fresh()) << part.name << " changed";
    ResetLibraryState();
    for (const Part& part : parts) EXPECT_TRUE(part.fresh()) << part.name << " after the reset";
}

}  // namespace
