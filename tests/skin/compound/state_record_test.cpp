// The library's state record: ResetLibraryState gives every folder's part back as the start-up
// leaves it, the loader's and the compound folder's included, so no case leaves a value behind for
// the next; what a program sets before the first start-up is kept by it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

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

// A value in each part, how to change it, and whether it is as the start-up leaves it.
struct Part {
    const char* name;
    std::function<void()> change;
    std::function<bool()> fresh;
};

std::vector<Part> Parts() {
    return {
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
}

TEST_F(StateRecordTest, ResetGivesEveryPartBackAsStartUpLeavesIt) {
    const std::vector<Part> parts = Parts();
    for (const Part& part : parts) {
        ASSERT_TRUE(part.fresh()) << part.name << " as the start-up leaves it";
        part.change();
    }
    for (const Part& part : parts) ASSERT_FALSE(part.fresh()) << part.name << " changed";
    ResetLibraryState();
    for (const Part& part : parts) EXPECT_TRUE(part.fresh()) << part.name << " after the reset";
}

// A program sets its switches before it starts the library (the folders' own default parts hold
// them then): the first start-up keeps every one of them rather than dropping them for fresh
// values. In a process of its own, where no record has been made yet; the exit code names the
// first part that was not kept.
using StateRecordStartUp = qorvel::test::VclTest;  // the framework, but no record yet

TEST_F(StateRecordStartUp, FirstStartUpKeepsWhatWasSetBeforeIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::vector<Part> parts = Parts();
            for (const Part& part : parts) part.change();
            SkinLibraryStartup();
            int lost = 0;
            for (std::size_t i = 0; i < parts.size() && lost == 0; ++i)
                if (parts[i].fresh()) lost = static_cast<int>(i) + 1;
            // A reset after the start-up is a fresh start, as in the test fixtures.
            if (lost == 0) {
                ResetLibraryState();
                for (std::size_t i = 0; i < parts.size() && lost == 0; ++i)
                    if (!parts[i].fresh()) lost = 100 + static_cast<int>(i);
            }
            SkinLibraryShutdown();
            std::_Exit(lost);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
