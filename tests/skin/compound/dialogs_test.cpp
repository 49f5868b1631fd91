// The library's message functions: the system box they show (icon, caption, buttons), the
// answer, the position handed to the dialog skinning, and the Help button reaching the
// application's help.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/forms.h"
#include "platform/controls/button.h"
#include "platform/controls/dialog.h"
#include "skin/compound/dialogs.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "skin/core/vcl_utils.h"
#include "skin/windows/dials.h"
#include "skin/windows/skin_hook.h"
#include "skin/windows/windows_state.h"
#include "tests/skin/graphics/diagnostic_skin.h"
#include "tests/support/win_support.h"

namespace {

using namespace skin;

// What the dialog hook reads from a message box while it is open; the window is gone once the call
// under test returns.
struct Box {
    std::string caption, text;
    win::UINT type = 0;
    std::vector<int> buttons;
    int left = 0, top = 0;  // DlgLeft, DlgTop while the box is shown
};

// Lets the message functions run without a user: a dialog hook records each box in `boxes` and
// then closes it, either with `answer` or through a test's own `onBox`.
class MessageFunctionsTest : public qorvel::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        fw::InitApplicationObjects();
        // As the library's start-up does: the engine's messages go to the system box.
        oldHandler_ = SetMessageDlgHandler(&ShowSystemMessageDlg);
        // The call under test waits until its box is closed, so every path through the hook has to
        // end the dialog or throw.
        win::SetDialogHook([this](win::HWND box) {
            Box b{win::GetWindowTextString(box), win::MessageBoxText(box), win::MessageBoxType(box),
                  win::MessageBoxButtons(box),   WindowsState().DlgLeft,   WindowsState().DlgTop};
            // Recorded before `onBox` runs, so the box is counted even if that handler throws.
            boxes.push_back(b);
            if (onBox) {
                onBox(box);
                return;
            }
            // With `answer` at 0 the first button of the box is taken.
            win::EndDialog(box, answer ? answer : b.buttons.front());
        });
    }
    void TearDown() override {
        // The hook holds a pointer to this fixture, so it is removed before anything else.
        win::SetDialogHook({});
        SetMessageDlgHandler(oldHandler_);
        // The help test points this event at a local object that no longer exists here.
        fw::Application->OnHelp = nullptr;
        WindowTest::TearDown();
    }
    std::vector<Box> boxes;
    int answer = 0;
    // Replaces the automatic answer. It must close the box itself, because the hook returns right
    // after calling it.
    std::function<void(win::HWND)> onBox;

private:
    TMessageDlgHandler oldHandler_;
};

TEST_F(MessageFunctionsTest, TypeAndButtonsChooseIconCaptionAndButtonSet) {
    using namespace win;
    // The system box knows only fixed button sets, so a request is mapped to one of them. Ignore
    // alone brings Abort, Retry and Ignore; No alone brings Yes and No; OK, Cancel and Yes
    // together lose the Yes; All with YesToAll leaves a single OK. Help is added on top as a flag
    // of its own.
    struct Case {
        TMsgDlgType type;
        TMsgDlgButtons buttons;
        UINT style;
        const char* caption;
        // The buttons expected, in the order the box lists them; the loop answers with the last
        // one.
        std::vector<int> shown;
    } cases[] = {
        {mtConfirmation,
         MsgDlgButtons({mbYes, mbNo, mbCancel}),
         MB_ICONQUESTION | MB_YESNOCANCEL,
         "Confirm",
         {IDYES, IDNO, IDCANCEL}},
        {mtWarning,
         MsgDlgButtons({mbAbort, mbRetry, mbIgnore}),
         MB_ICONWARNING | MB_ABORTRETRYIGNORE,
         "Warning",
         {IDABORT, IDRETRY, IDIGNORE}},
        {mtError,
         MsgDlgButtons({mbRetry, mbCancel}),
         MB_ICONERROR | MB_RETRYCANCEL,
         "Error",
         {IDRETRY, IDCANCEL}},
        {mtInformation,
         MsgDlgButtons({mbOK, mbCancel, mbYes}),
         MB_ICONINFORMATION | MB_OKCANCEL,
         "Information",
         {IDOK, IDCANCEL}},
        {mtInformation,
         MsgDlgButtons({mbIgnore}),
         MB_ICONINFORMATION | MB_ABORTRETRYIGNORE,
         "Information",
         {IDABORT, IDRETRY, IDIGNORE}},
        {mtConfirmation, MsgDlgButtons({mbNo}), MB_ICONQUESTION | MB_YESNO, "Confirm", {IDYES, IDNO}},
        {mtCustom, MsgDlgButtons({mbAll, mbYesToAll}), MB_OK, "", {IDOK}},
        {mtCustom, MsgDlgButtons({mbOK, mbHelp}), MB_OK | MB_HELP, "", {IDOK, IDHELP}},
    };
    for (const Case& c : cases) {
        boxes.clear();
        // Help does not answer the box, so the case that ends in Help is answered with OK. The
        // first case, for example, is answered with Cancel.
        answer = c.shown.back() == IDHELP ? IDOK : c.shown.back();
        EXPECT_EQ(sMessageDlg("The text", c.type, c.buttons, 0), answer);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].type, c.style) << std::hex << c.buttons;
        EXPECT_EQ(boxes[0].caption, c.caption);
        EXPECT_EQ(boxes[0].text, "The text");
        EXPECT_EQ(boxes[0].buttons, c.shown);
    }
}

TEST_F(MessageFunctionsTest, ConfirmationAnswersNoAndTitlesReplaceTheCaption) {
    answer = win::IDNO;
    // The answer comes back as the system's button number: IDNO is 7, and the next line checks the
    // same value under the name mrNo.
    EXPECT_EQ(sMessageDlg("Save?", mtConfirmation, MsgDlgButtons({mbYes, mbNo, mbCancel}), 0), 7);
    EXPECT_EQ(sMessageDlg("My title", "Save?", mtConfirmation, MsgDlgButtons({mbYes, mbNo}), 0), mrNo);
    // The boxes that follow have only an OK button, so the hook goes back to pressing the first
    // one.
    answer = 0;
    sShowMessage("Just text");
    sShowMessage("Titled", "More text");
    sShowMessageFmt("%d files in %s", {3, std::string("/tmp")});
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(boxes[0].caption, "Confirm");
    EXPECT_EQ(boxes[1].caption, "My title");
    EXPECT_EQ(boxes[2].caption, "");
    EXPECT_EQ(boxes[2].type, win::MB_OK) << "no icon, one OK button";
    EXPECT_EQ(boxes[2].buttons, std::vector<int>{win::IDOK});
    EXPECT_EQ(boxes[3].caption, "Titled");
    EXPECT_EQ(boxes[3].text, "More text");
    EXPECT_EQ(boxes[4].text, "3 files in /tmp");
}

// The position is handed to the dialog skinning while the box is shown and taken back after,
// also when the box cannot be shown.
TEST_F(MessageFunctionsTest, PositionHoldsOnlyWhileTheBoxIsShown) {
    // -1 in both fields means that no position was asked for.
    EXPECT_EQ(WindowsState().DlgLeft, -1);
    EXPECT_EQ(WindowsState().DlgTop, -1);
    sMessageDlgPos("Here", mtInformation, MsgDlgButtons({mbOK}), 0, 100, 200);
    sShowMessagePos("Titled", "There", 30, 40);
    // Shown right after a positioned box, this one must see -1 again and not the 30, 40 of the
    // call before.
    sMessageDlg("Anywhere", mtInformation, MsgDlgButtons({mbOK}), 0);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].left, 100);
    EXPECT_EQ(boxes[0].top, 200);
    EXPECT_EQ(boxes[1].left, 30);
    EXPECT_EQ(boxes[1].top, 40);
    EXPECT_EQ(boxes[1].caption, "Titled");
    EXPECT_EQ(boxes[2].left, -1);
    EXPECT_EQ(boxes[2].top, -1);
    EXPECT_EQ(WindowsState().DlgLeft, -1);
    EXPECT_EQ(WindowsState().DlgTop, -1);
    // The exception leaves through sMessageDlgPos, so the position 5, 6 has to be taken back on
    // that path as well.
    onBox = [](win::HWND) { throw fw::Exception("the box failed"); };
    EXPECT_THROW(sMessageDlgPos("Boom", mtError, MsgDlgButtons({mbOK}), 0, 5, 6), fw::Exception);
    EXPECT_EQ(WindowsState().DlgLeft, -1);
    EXPECT_EQ(WindowsState().DlgTop, -1);
}

// With a skin active the positioned box comes up skinned, where it was asked to stand.
TEST_F(MessageFunctionsTest, PositionedBoxIsSkinnedWhereItWasAsked) {
    std::unique_ptr<TsSkinManager> manager = diag::LoadDiagnostic();
    ASSERT_TRUE(manager->Active());
    bool skinned = false;
    win::RECT where{};
    onBox = [&](win::HWND box) {
        // Asked while the box is open, because neither its window nor its entry in the form list
        // can be relied on after the call returns.
        skinned = GetBoolMsg(box, SKC_ISSKINNED) && FindFormInList(box) != nullptr;
        win::GetWindowRect(box, &where);
        win::EndDialog(box, win::IDOK);
    };
    sMessageDlgPos("Here", mtInformation, MsgDlgButtons({mbOK}), 0, 100, 200);
    EXPECT_TRUE(skinned);
    // GetWindowRect gives screen coordinates, so the position passed to the call can be compared
    // directly.
    EXPECT_EQ(where.left, 100);
    EXPECT_EQ(where.top, 200);
}

TEST_F(MessageFunctionsTest, HelpButtonAsksTheApplicationForTheTopic) {
    struct Help : fw::TObject {
        std::vector<std::intptr_t> topics;
        // Keeps the topic number and returns true to say the request was dealt with.
        bool Show(unsigned, std::intptr_t data, bool&) {
            topics.push_back(data);
            return true;
        }
    } help;
    fw::Application->OnHelp = fw::THelpEvent(&help, &Help::Show);
    onBox = [](win::HWND box) {
        // Pressing Help leaves the box open, so it still has to be ended with OK; that is why the
        // call returns mrOk and not a help result.
        win::SendMessage(win::GetDlgItem(box, win::IDHELP), win::BM_CLICK, 0, 0);
        win::EndDialog(box, win::IDOK);
    };
    EXPECT_EQ(sMessageDlg("Help me", mtInformation, MsgDlgButtons({mbOK, mbHelp}), 321), mrOk);
    EXPECT_EQ(help.topics, std::vector<std::intptr_t>{321});
    // Help context 0 names no topic.
    EXPECT_EQ(sMessageDlg("No topic", mtInformation, MsgDlgButtons({mbOK, mbHelp}), 0), mrOk);
    // The count stays at one although Help was pressed again.
    EXPECT_EQ(help.topics.size(), 1u);
}

TEST_F(MessageFunctionsTest, InputBoxStartsFromTheDefault) {
    std::string value = "unchanged";
    onBox = nullptr;
    // Takes the place of the fixture's hook, which reads message box details and ends the dialog
    // itself. Here Enter accepts the input box with its text untouched.
    win::SetDialogHook([](win::HWND dlg) {
        win::presenter::Key(win::VK_RETURN, true);
        win::presenter::Key(win::VK_RETURN, false);
    });
    EXPECT_TRUE(sInputBox("Caption", "Prompt", "the default", value));
    // `value` started as "unchanged", so this shows that the default was written back and the
    // variable's earlier content played no part.
    EXPECT_EQ(value, "the default");
}

}  // namespace
