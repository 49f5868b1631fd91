// MessageBoxIndirect: the parameter record, the Help button and the help callback.
#include <gtest/gtest.h>

#include <vector>

#include "platform/controls/button.h"
#include "platform/controls/dialog.h"
#include "tests/support/win_support.h"

namespace {

using namespace win;

// One run of the help callback, with the fields copied out of HELPINFO so that a test can compare
// them after the box has closed.
struct HelpCall {
    DWORD_PTR context = 0;
    HANDLE item = nullptr;
    int ctrlId = 0;
};
// Static because the callback is a plain function pointer and can capture nothing. The list
// outlives each test, so SetUp empties it.
std::vector<HelpCall>& HelpCalls() {
    static std::vector<HelpCall> calls;
    return calls;
}
// Records the call; the second call (F1, read by the box's loop) answers No.
void RecordHelp(HELPINFO* info) {
    HelpCalls().push_back({info->dwContextId, info->hItemHandle, info->iCtrlId});
    // The entry is already pushed here, so a size of 2 means this is the second call. The answer
    // is posted, not sent: the callback returns first and the box's loop then reads the command.
    if (HelpCalls().size() == 2)
        PostMessage(static_cast<HWND>(info->hItemHandle), WM_COMMAND, static_cast<WPARAM>(IDNO), 0);
}

std::vector<DWORD_PTR>& OwnerHelp() {
    static std::vector<DWORD_PTR> calls;
    return calls;
}
LRESULT OwnerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_HELP) {
        OwnerHelp().push_back(reinterpret_cast<HELPINFO*>(lp)->dwContextId);
        return TRUE;
    }
    return DefWindowProc(h, msg, wp, lp);
}

class MessageBoxIndirectTest : public qorvel::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // RecordHelp counts from an empty list; an entry left by an earlier test would make it
        // answer No one call too soon.
        HelpCalls().clear();
        OwnerHelp().clear();
    }
    void TearDown() override {
        // The hooks capture locals of the test body by reference, so none may stay installed once
        // that body has returned.
        SetDialogHook({});
        WindowTest::TearDown();
    }
    // The record holds the string pointers themselves, so the text and caption must live until the
    // box returns; the tests pass literals.
    static MSGBOXPARAMS Params(const char* text, const char* caption, UINT style) {
        MSGBOXPARAMS p;
        p.cbSize = sizeof p;
        p.lpszText = text;
        p.lpszCaption = caption;
        p.dwStyle = style;
        return p;
    }
};

TEST_F(MessageBoxIndirectTest, ShowsTheRecordsTextCaptionAndButtons) {
    struct Case {
        UINT style;
        std::vector<int> buttons;
    } cases[] = {
        {MB_OK, {IDOK}},
        {MB_YESNOCANCEL | MB_ICONQUESTION, {IDYES, IDNO, IDCANCEL}},
        {MB_OKCANCEL | MB_HELP, {IDOK, IDCANCEL, IDHELP}},
        {MB_RETRYCANCEL | MB_HELP, {IDRETRY, IDCANCEL, IDHELP}},
    };
    for (const Case& c : cases) {
        std::string caption, text;
        std::vector<int> buttons;
        // The hook runs inside MessageBoxIndirect while the box exists, so the caption, text and
        // buttons are read before EndDialog closes it.
        SetDialogHook([&](HWND box) {
            caption = GetWindowTextString(box);
            text = MessageBoxText(box);
            buttons = MessageBoxButtons(box);
            EndDialog(box, buttons.front());
        });
        MSGBOXPARAMS p = Params("the text", "the caption", c.style);
        // The hook ends the box with its first button, so the Yes/No/Cancel row must return IDYES.
        EXPECT_EQ(MessageBoxIndirect(&p), c.buttons.front());
        EXPECT_EQ(caption, "the caption");
        EXPECT_EQ(text, "the text");
        EXPECT_EQ(buttons, c.buttons) << std::hex << c.style;
    }
}

TEST_F(MessageBoxIndirectTest, RefusesABadRecord) {
    bool shown = false;
    // Should a box appear after all, the hook closes it, so the test fails on the flag and does
    // not wait for an answer.
    SetDialogHook([&](HWND box) {
        shown = true;
        EndDialog(box, IDOK);
    });
    EXPECT_EQ(MessageBoxIndirect(nullptr), 0);
    MSGBOXPARAMS p = Params("t", "c", MB_OK);
    p.cbSize = 40;  // the size of a record of another layout
    EXPECT_EQ(MessageBoxIndirect(&p), 0);
    EXPECT_FALSE(shown);
}

// The Help button (clicked, and F1) calls the callback with the record's context and leaves the
// box open; the answer is the button pressed after it.
TEST_F(MessageBoxIndirectTest, HelpButtonCallsTheCallbackAndKeepsTheBoxOpen) {
    HWND seen = nullptr;
    bool openAfterHelp = false;
    SetDialogHook([&](HWND box) {
        seen = box;
        HWND help = GetDlgItem(box, IDHELP);
        ASSERT_TRUE(help);
        // SendMessage returns only after the click is handled, so the first callback has run by
        // the time the next line checks that the box is still open.
        SendMessage(help, BM_CLICK, 0, 0);
        openAfterHelp = IsWindow(box) && IsDialogRunning(box);
        // F1 read by the box's own loop (not pumped here).
        presenter::Key(VK_F1, true);
        presenter::Key(VK_F1, false);
    });
    MSGBOXPARAMS p = Params("Save?", "Question", MB_YESNO | MB_HELP);
    p.dwContextHelpId = 4711;
    p.lpfnMsgBoxCallback = &RecordHelp;
    // The click makes the first entry and posts nothing; F1 makes the second, which posts IDNO and
    // ends the box.
    EXPECT_EQ(MessageBoxIndirect(&p), IDNO);
    EXPECT_TRUE(openAfterHelp);
    ASSERT_EQ(HelpCalls().size(), 2u);
    for (const HelpCall& c : HelpCalls()) {
        EXPECT_EQ(c.context, 4711u);
        EXPECT_EQ(c.item, static_cast<HANDLE>(seen));
        EXPECT_EQ(c.ctrlId, IDHELP);
    }
}

TEST_F(MessageBoxIndirectTest, WithoutCallbackTheOwnerGetsWmHelp) {
    RegisterTestClass("HelpOwner", &OwnerProc);
    HWND owner = CreateWindowEx(0, "HelpOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200,
                                nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(owner);
    SetDialogHook([&](HWND box) {
        // The click is handled before EndDialog runs, so the owner has its WM_HELP while the box
        // is still up.
        SendMessage(GetDlgItem(box, IDHELP), BM_CLICK, 0, 0);
        EndDialog(box, IDOK);
    });
    MSGBOXPARAMS p = Params("text", "caption", MB_OK | MB_HELP);
    p.hwndOwner = owner;
    p.dwContextHelpId = 12;
    EXPECT_EQ(MessageBoxIndirect(&p), IDOK);
    // A list of one element, 12: the owner is told exactly once, with the context from the record.
    EXPECT_EQ(OwnerHelp(), std::vector<DWORD_PTR>{12});
}

}  // namespace
