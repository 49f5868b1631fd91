// A file dragged by another X client (a file manager, played by the test's own XDND source on a
// second connection) and dropped on a file-name edit on a real X server fills the edit.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "framework/rtl/scope_guard.h"
#include "framework/vcl/forms.h"
#include "platform/shell/shlobj.h"
#include "skin/compound/tool_edit.h"
#include "skin/library.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x11_fixture.h"
#include "tests/support/xdnd_source.h"

namespace {

using namespace skin;

struct DropCount : fw::TObject {
    int drops = 0;
    void Dropped(fw::TObject*) { ++drops; }
};

using ToolEditOnScreen = qorvel::x11test::OnScreenTest;

TEST_F(ToolEditOnScreen, FileDroppedByAFileManagerFillsTheEdit) {
    qorvel::test::TempFolder tmp{"tooledit_x"};
    std::filesystem::create_directories(tmp / "home");
    tmp.Write("mountinfo", "");
    const std::string file = tmp.Write("report 1.csv", "x");
    win::SetShellEnvironment({tmp / "home", tmp / "mountinfo", ""});
    fw::InitApplicationObjects();
    SkinLibraryStartup();
    // Taken down also when an assertion ends the test early.
    const auto down = fw::OnScopeExit([&] {
        SkinLibraryShutdown();
        win::SetShellEnvironment({});
    });
    DropCount count;
    {
        auto form = std::make_unique<fw::TForm>(nullptr);
        form->SetBounds(120, 100, 360, 160);
        auto* edit = new TsFilenameEdit(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(20, 30, 260, 21);
        edit->SetAcceptFiles(true);
        edit->OnDropFiles = fw::TNotifyEvent(&count, &DropCount::Dropped);
        form->Show();
        unsigned long id = 0;
        ASSERT_TRUE(
            qorvel::x11test::PumpUntil([&] { return (id = win::x11::XWindowOf(form->Handle())) != 0; }));
        ASSERT_TRUE(qorvel::x11test::PumpUntilScreenShows(form->Handle()));
        win::POINT at{30, 10};
        win::ClientToScreen(edit->Handle(), &at);

        qorvel::test::XdndSource source;
        ASSERT_TRUE(source.Ok());
        ASSERT_EQ(source.TargetVersion(id), 5);
        // The file manager writes the name percent-encoded.
        std::string uri = "file://" + tmp.Root() + "/report%201.csv\r\n";
        source.EnterAndMove(id, at.x, at.y, uri);
        ASSERT_TRUE(qorvel::x11test::PumpUntil([&] {
            source.Step();
            return source.statusSeen;
        }));
        EXPECT_TRUE(source.accepted) << "the edit takes files";
        source.Drop();
        ASSERT_TRUE(qorvel::x11test::PumpUntil([&] {
            source.Step();
            return source.finishedSeen && count.drops > 0;
        }));
        EXPECT_TRUE(source.dropAccepted);
        EXPECT_EQ(edit->Text(), file);
        EXPECT_EQ(count.drops, 1);
    }
}

}  // namespace
