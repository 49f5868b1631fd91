// A message box and the file dialog of the framework shown by a program whose skin is active, on a
// real X server (a private Xvfb): the hook skins them, screenshots go to <build>/screenshots/ for a
// reviewer (message_box_daylight.png, file_dialog_<skin>.png), and the screen shows them as their
// handlers painted them. In the diagnostic skin every child of the file dialog carries the code of
// its handler's section.
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/vcl/dialogs.h"
#include "framework/vcl/forms.h"
#include "platform/controls/commctrl.h"
#include "platform/controls/dialog.h"
#include "platform/x11/presenter_x11.h"
#include "skin/core/colour_maths.h"
#include "skin/core/messages.h"
#include "skin/core/skin_arrays.h"
#include "skin/core/skin_manager.h"
#include "skin/core/vcl_utils.h"
#include "skin/windows/dialog_wnd.h"
#include "skin/windows/dials.h"
#include "skin/windows/skin_hook.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_folder.h"
#include "tests/support/win_support.h"
#include "tests/support/x11_fixture.h"

namespace {

using namespace skin;

class DialogOnScreen : public qorvel::x11test::OnScreenTest {
protected:
    DialogOnScreen() : OnScreenTest(qorvel::x11test::ScreenOptions().Tools({"xwd", "xdotool"})) {}
    void SetUp() override {
        OnScreenTest::SetUp();
        if (SetUpStopped()) return;
        fw::InitApplicationObjects();
        win::InitCommonControls();
    }
    void TearDown() override {
        win::SetDialogHook(oldHook_);
        delete owner_;
        if (fw::Application != nullptr) fw::Application->SetMainForm(nullptr);
        manager_.reset();
        OnScreenTest::TearDown();
    }

    std::unique_ptr<TsSkinManager> manager_;
    fw::TForm* owner_ = nullptr;
    win::DialogHook oldHook_;
};

TEST_F(DialogOnScreen, MessageBoxShowsSkinned) {
    manager_ = diag::LoadDiagnostic("Daylight");
    ASSERT_TRUE(manager_->Active());
    manager_->SetAllowGlowing(false);
    owner_ = new fw::TForm(nullptr);
    owner_->SetCaption("Message box owner");
    owner_->SetBounds(60, 60, 560, 400);
    fw::Application->SetMainForm(owner_);
    owner_->Show();

    const std::string title = "Confirm";
    bool checked = false;
    oldHook_ = win::SetDialogHook([&](win::HWND box) {
        checked = true;
        TmvProvider* p = FindFormInList(box);
        EXPECT_NE(p, nullptr) << "the box is not skinned";
        EXPECT_TRUE(qorvel::x11test::PumpUntilWindowTitled(title)) << "no X window is titled " << title;
        win::RedrawWindow(box, nullptr, nullptr,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW |
                              win::RDW_FRAME);
        EXPECT_TRUE(qorvel::x11test::PumpUntilScreenShows());

        qorvel::x11test::Screenshot shot;
        EXPECT_TRUE(qorvel::x11test::TakeScreenshot(&shot));
        ::mkdir(QORVEL_BINARY_DIR "/screenshots", 0755);
        qorvel::test::WritePng(QORVEL_BINARY_DIR "/screenshots/message_box_daylight.png", shot.pixels.data(),
                               shot.width, shot.height);
        win::RECT r{};
        win::GetWindowRect(box, &r);
        // The screen holds what the handlers painted: frame, caption and the children.
        int differ = 0, seen = 0;
        for (int y = r.top; y < r.bottom; y += 2)
            for (int x = r.left; x < r.right; x += 2) {
                const win::COLORREF c = qorvel::test::WindowPixel(box, x - r.left, y - r.top);
                if (c == win::CLR_INVALID) continue;  // cut from the region
                const std::uint32_t rgb = static_cast<std::uint32_t>(win::GetRValue(c)) << 16 |
                                          static_cast<std::uint32_t>(win::GetGValue(c)) << 8 |
                                          win::GetBValue(c);
                differ += shot.At(x, y) != rgb ? 1 : 0;
                ++seen;
            }
        EXPECT_GT(seen, 0);
        EXPECT_LE(differ, seen / 20) << "the screen does not show the box as painted";
        // The caption is the skin's, not the system's caption colour.
        const int caption = win::GetSystemMetrics(win::SM_CYCAPTION) / 2 + 2;
        const std::uint32_t sys = win::GetSysColor(win::COLOR_ACTIVECAPTION);
        const std::uint32_t sysRgb = (sys & 0xFF) << 16 | (sys & 0xFF00) | (sys >> 16 & 0xFF);
        EXPECT_NE(shot.At(r.left + (r.right - r.left) / 2, r.top + caption), sysRgb);
        EXPECT_GE(qorvel::x11test::ColoursIn(shot, r).size(), 8u) << "looks blank on the screen";
        win::EndDialog(box, win::IDNO);
    });
    EXPECT_EQ(fw::MessageDlg("Save the changes to the channel table?", fw::mtConfirmation, fw::mbYesNoCancel),
              fw::mrNo);
    EXPECT_TRUE(checked);
}

// The open dialog is a system dialog to the skin: its frame and each of its children are skinned by
// a handler of their own, and the screen shows the skin where the platform paints its grey face.
TEST_F(DialogOnScreen, FileDialogIsSkinnedChildByChild) {
    ::mkdir(QORVEL_BINARY_DIR "/screenshots", 0755);
    for (const char* skinName : {"Diagnostic", "Daylight", "Nightfall"}) {
        SCOPED_TRACE(skinName);
        manager_ = diag::LoadDiagnostic(skinName);
        ASSERT_TRUE(manager_->Active());
        manager_->SetAllowGlowing(false);
        bool checked = false;
        oldHook_ = win::SetDialogHook([&](win::HWND dlg) {
            checked = true;
            TmvProvider* p = FindFormInList(dlg);
            ASSERT_NE(p, nullptr) << "the dialog is not skinned";
            EXPECT_NE(p->DlgWnd, nullptr) << "skinned as a form, not as a dialog";
            const std::vector<int> items = {
                fw::fdiFolderLabel, fw::fdiFileNameLabel, fw::fdiFilterLabel, fw::fdiFolderList,
                fw::fdiFileList,    fw::fdiFileName,      fw::fdiFilterList,  win::IDOK,
                win::IDCANCEL};
            for (int id : items)
                EXPECT_TRUE(GetBoolMsg(win::GetDlgItem(dlg, id), SKC_ISSKINNED)) << "item " << id;
            win::RedrawWindow(dlg, nullptr, nullptr,
                              win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN |
                                  win::RDW_UPDATENOW | win::RDW_FRAME);
            EXPECT_TRUE(qorvel::x11test::PumpUntilScreenShows(dlg));
            qorvel::x11test::Screenshot shot;
            ASSERT_TRUE(qorvel::x11test::TakeScreenshot(&shot));
            qorvel::test::WritePng(
                std::string(QORVEL_BINARY_DIR "/screenshots/file_dialog_") + skinName + ".png",
                shot.pixels.data(), shot.width, shot.height);
            auto at = [&](int id, int x, int y) {
                win::RECT r{};
                win::GetWindowRect(id == 0 ? dlg : win::GetDlgItem(dlg, id), &r);
                if (id == 0) {  // the client area of the dialog
                    win::POINT o{0, 0};
                    win::ClientToScreen(dlg, &o);
                    r.left = o.x;
                    r.top = o.y;
                }
                return shot.At(x < 0 ? r.right + x : r.left + x, y < 0 ? r.bottom + y : r.top + y) &
                       0xFFFFFFu;
            };
            auto middle = [&](int id) {
                win::RECT r{};
                win::GetWindowRect(win::GetDlgItem(dlg, id), &r);
                return (r.bottom - r.top) / 2;
            };
            const std::uint32_t face = win::GetSysColor(win::COLOR_BTNFACE);
            const std::uint32_t faceRgb = (face & 0xFF) << 16 | (face & 0xFF00) | (face >> 16 & 0xFF);
            // Between the controls the dialog shows the skin's background, not the platform's face.
            EXPECT_NE(at(0, 4, 242), faceRgb);
            EXPECT_NE(at(0, 492, 305), faceRgb);
            for (int id : {win::IDOK, win::IDCANCEL})
                EXPECT_NE(at(id, 4, middle(id)), faceRgb) << "item " << id;
            // The labels' text is legible on the dialog's background after the dialog was painted
            // twice (its first paint and the redraw above).
            if (std::string(skinName) != "Diagnostic") {
                for (int id : {int{fw::fdiFolderLabel}, int{fw::fdiFileNameLabel}, int{fw::fdiFilterLabel}}) {
                    win::RECT r{};
                    win::GetWindowRect(win::GetDlgItem(dlg, id), &r);
                    auto colour = [&](int x, int y) {
                        const std::uint32_t rgb = shot.At(x, y);
                        return static_cast<fw::TColor>((rgb >> 16 & 0xFF) | (rgb & 0xFF00) |
                                                       (rgb & 0xFF) << 16);
                    };
                    const fw::TColor back = colour(r.right - 1, r.bottom - 1);
                    double best = 0;
                    for (int y = r.top; y < r.bottom; ++y)
                        for (int x = r.left; x < r.right; ++x)
                            best = std::max(best, ContrastRatio(colour(x, y), back));
                    EXPECT_GE(best, 4.5) << "label " << id << " is not legible";
                }
            }
            // The fields and lists show their section's body colour inside their frames, as the same
            // controls on a skinned form do: the lists and the name field the edit's, the type list
            // the combo box's.
            struct Field {
                int id;
                const char* section;
                int code;  // the section's number in the diagnostic skin
            };
            for (const Field& f :
                 {Field{fw::fdiFolderList, "EDIT", 23}, Field{fw::fdiFileList, "EDIT", 23},
                  Field{fw::fdiFileName, "EDIT", 23}, Field{fw::fdiFilterList, "COMBOBOX", 24}}) {
                SCOPED_TRACE(f.section);
                win::RECT r{};
                win::GetWindowRect(win::GetDlgItem(dlg, f.id), &r);
                const int w = r.right - r.left, h = r.bottom - r.top;
                // Clear of the rows (the folder and file lists hold one entry each), the text and the
                // combo box's button.
                const bool list = f.id == fw::fdiFolderList || f.id == fw::fdiFileList;
                const std::uint32_t body = at(f.id, w * 3 / 5, list ? h - 8 : h / 2);
                const TsGeneralData* s = SkinOf(manager_.get())->SectionAt(manager_->GetSkinIndex(f.section));
                ASSERT_NE(s, nullptr);
                const win::COLORREF c = fw::ColorToRGB(static_cast<fw::TColor>(s->Color));
                const std::uint32_t want = static_cast<std::uint32_t>(win::GetRValue(c)) << 16 |
                                           static_cast<std::uint32_t>(win::GetGValue(c)) << 8 |
                                           win::GetBValue(c);
                EXPECT_EQ(body, want) << "item " << f.id;
                if (std::string(skinName) == "Diagnostic") {
                    EXPECT_EQ(static_cast<int>(body >> 16), f.code);
                }
            }
            if (std::string(skinName) == "Diagnostic") {
                auto section = [&](int id, int x, int y) { return static_cast<int>(at(id, x, y) >> 16); };
                EXPECT_EQ(section(0, 4, 242), 7);  // DIALOG
                for (int id : {win::IDOK, win::IDCANCEL})
                    EXPECT_EQ(section(id, 2, 2), 16) << "item " << id;  // BUTTON
                // Fields and lists are framed in the skin's border colour (GLOBALINFO), as the skin
                // asks for the children of system dialogs.
                for (int id : {int{fw::fdiFolderList}, int{fw::fdiFileList}, int{fw::fdiFileName},
                               int{fw::fdiFilterList}})
                    EXPECT_EQ(section(id, 0, middle(id)), 1) << "item " << id;
                EXPECT_EQ(section(fw::fdiFilterList, -6, middle(fw::fdiFilterList)),
                          24);  // its button: COMBOBOX
            }
            win::EndDialog(dlg, win::IDCANCEL);
        });
        qorvel::test::TempFolder folder("file-dialog");
        folder.Write("sub/kept.txt", "x");
        folder.Write("one.txt", "x");
        fw::TOpenDialog open(nullptr);
        open.SetInitialDir(folder.Root());
        open.SetFilter("Text files (*.txt)|*.txt|All files (*.*)|*.*");
        EXPECT_FALSE(open.Execute());
        EXPECT_TRUE(checked);
        win::SetDialogHook(oldHook_);
        oldHook_ = nullptr;
        manager_.reset();
    }
}

}  // namespace
