// Message boxes answered by keys and by the dialog hook, message dialogs, InputQuery and the file
// dialogs against real files on disk.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "framework/vcl/stdctrls.h"
#include "platform/controls/button.h"
#include "platform/controls/combobox.h"
#include "platform/controls/dialog.h"
#include "platform/controls/listbox.h"
#include "platform/controls/static.h"
#include "tests/framework/vcl/vcl_test_support.h"

namespace qorvel::test {
namespace {

using namespace fw;

// Drives modal windows from the inside. A test stores a callback in onBox or onDialog, makes the
// blocking call, and the callback sends keys, clicks or messages to the window while it is open.
// The call returns only once the window is answered, so the callback has to answer it or leave
// that to something else, such as a timer. What the callback sees is kept in locals captured by
// reference and checked after the call, next to the record in boxes. The file dialog tests do the
// same over a temporary folder with known files.
class DialogTest : public VclTest {};

TEST_F(DialogTest, MessageBoxKeysAnswerIt) {
    struct Case {
        const char* what;
        win::UINT type;
        std::vector<win::UINT> keys;
        std::vector<int> buttons;
        int want;
    };
    // The buttons stand in the order the box shows them, since the default button is looked up by
    // index and Tab is expected to follow that order. Yes/No has no Cancel, so Escape has to leave
    // the box open for the "N" after it. With Abort, Retry, Ignore, Tab goes from Abort to Retry,
    // while Shift+Tab wraps from Abort to Ignore.
    const Case cases[] = {
        {"ok: enter", win::MB_OK, {win::VK_RETURN}, {win::IDOK}, win::IDOK},
        {"ok: escape", win::MB_OK, {win::VK_ESCAPE}, {win::IDOK}, win::IDOK},
        {"ok/cancel: escape", win::MB_OKCANCEL, {win::VK_ESCAPE}, {win::IDOK, win::IDCANCEL}, win::IDCANCEL},
        {"yes/no/cancel, second default: enter",
         win::MB_YESNOCANCEL | win::MB_DEFBUTTON2,
         {win::VK_RETURN},
         {win::IDYES, win::IDNO, win::IDCANCEL},
         win::IDNO},
        {"yes/no ignores escape, takes a letter",
         win::MB_YESNO,
         {win::VK_ESCAPE, 'N'},
         {win::IDYES, win::IDNO},
         win::IDNO},
        {"tab moves to the next button",
         win::MB_RETRYCANCEL,
         {win::VK_TAB, win::VK_SPACE},
         {win::IDRETRY, win::IDCANCEL},
         win::IDCANCEL},
        {"tab goes forward, enter presses the focused button",
         win::MB_ABORTRETRYIGNORE,
         {win::VK_TAB, win::VK_RETURN},
         {win::IDABORT, win::IDRETRY, win::IDIGNORE},
         win::IDRETRY},
        {"shift+tab goes back round",
         win::MB_ABORTRETRYIGNORE,
         {win::VK_SHIFT, win::VK_TAB, win::VK_RETURN},
         {win::IDABORT, win::IDRETRY, win::IDIGNORE},
         win::IDIGNORE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for every case, so that the size check below counts the box of this case alone.
        boxes.clear();
        onBox = [&](win::HWND dlg) {
            // The focus sits on the default button of the box.
            const int defaultId = c.buttons[(c.type & win::MB_DEFMASK) ? 1 : 0];
            // The index is 0 without default bits and 1 with any of them, so the table can use
            // MB_DEFBUTTON2 but not MB_DEFBUTTON3: that one would be checked against the second
            // button.
            EXPECT_EQ(win::GetFocus(), win::GetDlgItem(dlg, defaultId));
            // Shift stays held for the keys after it.
            bool shift = false;
            for (win::UINT k : c.keys) {
                if (k == win::VK_SHIFT) {
                    // Only the press is sent here; the release waits until the other keys are
                    // through, so that Tab is read as Shift+Tab.
                    win::presenter::Key(k, true);
                    shift = true;
                } else {
                    Key(k);
                }
            }
            // Key state outlives the box, so a Shift left down would turn the keys of a later case
            // into shifted ones.
            if (shift) win::presenter::Key(win::VK_SHIFT, false);
        };
        // The icon flag occupies other bits than the button set and the default button, so adding
        // it changes neither the buttons nor the focus that the table expects.
        int r = win::MessageBox(nullptr, "Question?", "Title", c.type | win::MB_ICONQUESTION);
        EXPECT_EQ(r, c.want);
        // An ASSERT, because the lines below index boxes[0] and must not run on an empty list.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].buttons, c.buttons);
        EXPECT_EQ(boxes[0].caption, "Title");
        EXPECT_EQ(boxes[0].text, "Question?");
    }
}

TEST_F(DialogTest, TheBoxIsMadeOfStaticsAndButtonsAndAMouseClickAnswersIt) {
    struct Child {
        std::string cls;
        std::string text;
        int id;
        win::DWORD type;  // SS_ or BS_ type bits
    };
    std::vector<Child> children;
    onBox = [&](win::HWND dlg) {
        char cls[32] = {};
        win::GetClassName(dlg, cls, sizeof cls);
        EXPECT_STREQ(cls, win::kDialogClass);
        // Bottom of the z-order first: the order the box made them in.
        win::HWND first = win::GetWindow(dlg, win::GW_CHILD);
        // GW_CHILD gives the top child, GW_HWNDLAST jumps from it to the bottom one, and
        // GW_HWNDPREV climbs back up until it returns null. A box without children skips the loop.
        for (win::HWND c = first ? win::GetWindow(first, win::GW_HWNDLAST) : nullptr; c;
             c = win::GetWindow(c, win::GW_HWNDPREV)) {
            win::GetClassName(c, cls, sizeof cls);
            // The low four bits are enough to tell apart the static and button types used here.
            // The class name is copied into a std::string, so the buffer can be reused for the
            // next child.
            children.push_back({cls, win::GetWindowTextString(c), win::GetDlgCtrlID(c),
                                static_cast<win::DWORD>(win::GetWindowLongPtr(c, win::GWL_STYLE)) & 0x0F});
        }
        // The icon static holds the picture of the error icon.
        win::HWND icon = win::GetDlgItem(dlg, 0x14);
        // An ASSERT inside a callback leaves only the callback, not the test; the code after the
        // MessageBox call still runs.
        ASSERT_TRUE(icon);
        EXPECT_TRUE(win::SendMessage(icon, win::STM_GETICON, 0, 0));
        // A click on "No" answers the box.
        win::RECT r;
        win::GetWindowRect(win::GetDlgItem(dlg, win::IDNO), &r);
        // GetWindowRect gives screen coordinates, so the click goes to the middle of the button on
        // the screen, wherever the box was placed.
        Click(win::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    };
    EXPECT_EQ(win::MessageBox(nullptr, "Replace the file?", "Qorvel",
                              win::MB_YESNOCANCEL | win::MB_ICONERROR | win::MB_DEFBUTTON3),
              win::IDNO);
    // The order is that of creation: icon, text, then the buttons from left to right.
    // MB_DEFBUTTON3 makes the third button, Cancel, the one with the default style, and the other
    // two stay plain push buttons.
    const std::vector<Child> want = {
        {"Static", "", 0x14, win::SS_ICON},
        {"Static", "Replace the file?", 0xFFFF, win::SS_LEFT},
        {"Button", "&Yes", win::IDYES, win::BS_PUSHBUTTON},
        {"Button", "&No", win::IDNO, win::BS_PUSHBUTTON},
        {"Button", "Cancel", win::IDCANCEL, win::BS_DEFPUSHBUTTON},
    };
    // The loop indexes both lists by the same i, so different lengths have to end the test here.
    ASSERT_EQ(children.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(children[i].cls, want[i].cls);
        EXPECT_EQ(children[i].text, want[i].text);
        EXPECT_EQ(children[i].id, want[i].id);
        EXPECT_EQ(children[i].type, want[i].type);
    }
}

TEST_F(DialogTest, AShortMessageUnderALongCaptionShowsTheWholeCaption) {
    const std::string caption = "Эмулятор протокола Велтра+(MODBUS RTU) Версия 1.2";
    int boxWidth = 0, captionWidth = 0;
    // The box can be measured only while it is open, so both widths are taken in the callback
    // before Enter closes it.
    onBox = [&](win::HWND dlg) {
        win::RECT r;
        win::GetWindowRect(dlg, &r);
        boxWidth = r.right - r.left;
        win::NONCLIENTMETRICS ncm;
        // The caption is measured in the system's caption font, not the message font, because the
        // title bar is what has to hold it.
        win::SystemParametersInfo(win::SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
        win::HFONT font = win::CreateFontIndirect(&ncm.lfCaptionFont);
        win::HDC dc = win::GetDC(nullptr);
        // The previous object is kept and selected back before the font is deleted, since a font
        // must not be deleted while a device context holds it.
        win::HGDIOBJ old = win::SelectObject(dc, font);
        win::SIZE size{};
        // The length is the number of bytes in the UTF-8 string, which is larger than the number
        // of letters for Cyrillic text.
        win::GetTextExtentPoint32(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
        win::SelectObject(dc, old);
        win::ReleaseDC(nullptr, dc);
        win::DeleteObject(font);
        captionWidth = size.cx;
        Key(win::VK_RETURN);
    };
    win::MessageBox(nullptr, "Ошибка открытия порта", caption.c_str(), win::MB_OK);
    // A zero width would mean that the measurement never ran, and the comparison below would then
    // say little about the box.
    ASSERT_GT(captionWidth, 0);
    // The text, the system menu's place and the close button side by side.
    EXPECT_GE(boxWidth, captionWidth + win::GetSystemMetrics(win::SM_CYCAPTION) +
                            win::GetSystemMetrics(win::SM_CXSIZE));
}

TEST_F(DialogTest, ClosingTheBoxCancelsAndTheOwnerIsDisabledMeanwhile) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(100, 100, 300, 200);
    form->Show();
    Process();
    // Starts as true, so the check for a disabled owner fails if the callback never ran.
    bool ownerEnabled = true;
    onBox = [&](win::HWND dlg) {
        // The state has to be read while the box is open; once MessageBox returns, the owner is
        // expected to be enabled again, as the last check shows.
        ownerEnabled = win::IsWindowEnabled(form->Handle()) != 0;
        // Posted rather than sent, so the close is handled by the box's own message loop after the
        // callback has returned.
        win::PostMessage(dlg, win::WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(win::MessageBox(form->Handle(), "x", "y", win::MB_OKCANCEL), win::IDCANCEL);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(win::IsWindowEnabled(form->Handle()));
}

TEST_F(DialogTest, TimersTickWhileABoxWaits) {
    // The form is never shown; it serves as the owner that frees the timer.
    auto form = std::make_unique<TForm>(nullptr);
    auto* timer = new TTimer(form.get());
    timer->SetInterval(100);
    // Counts the ticks and ends the box on the third. The handle stays null until the box opens,
    // and the test on it keeps EndDialog from being called without a window.
    struct Ticker : TObject {
        int ticks = 0;
        win::HWND box = nullptr;
        void Tick(TObject*) {
            if (++ticks == 3 && box) win::EndDialog(box, win::IDRETRY);
        }
    } ticker;
    timer->OnTimer = TNotifyEvent(&ticker, &Ticker::Tick);
    onBox = [&](win::HWND dlg) { ticker.box = dlg; };  // no answer: the timer gives it
    // Read just before the box opens: three ticks at an interval of 100 have to move the clock by
    // exactly 300, so a tick that is lost or doubled while the box waits shows up in the
    // difference.
    std::uint64_t start = clock.Now();
    EXPECT_EQ(win::MessageBox(nullptr, "wait", "t", win::MB_RETRYCANCEL), win::IDRETRY);
    EXPECT_EQ(ticker.ticks, 3);
    EXPECT_EQ(clock.Now() - start, 300u);
}

TEST_F(DialogTest, ShowMessageAndMessageDlg) {
    // The plain message takes its caption from the application's title and carries no icon, unlike
    // the MessageDlg cases below, whose caption and icon follow from the dialog type.
    ShowMessage("Hello");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, Application->Title());
    EXPECT_EQ(boxes[0].text, "Hello");
    EXPECT_EQ(boxes[0].type & win::MB_ICONMASK, 0u);

    struct Case {
        TMsgDlgType type;
        TMsgDlgButtons buttons;
        const char* caption;
        win::UINT icon;
        std::vector<int> shown;
    };
    const Case cases[] = {
        {mtConfirmation, mbYesNo, "Confirm", win::MB_ICONQUESTION, {win::IDYES, win::IDNO}},
        {mtWarning, mbOKCancel, "Warning", win::MB_ICONWARNING, {win::IDOK, win::IDCANCEL}},
        {mtError, MsgDlgButton(mbOK), "Error", win::MB_ICONERROR, {win::IDOK}},
        {mtInformation,
         mbYesNoCancel,
         "Information",
         win::MB_ICONINFORMATION,
         {win::IDYES, win::IDNO, win::IDCANCEL}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        boxes.clear();
        // The last button of the set is the answer: Cancel for Yes/No/Cancel, No for Yes/No.
        // MessageDlg has to hand that same number back, so its results are compared directly with
        // the button ids.
        answer = c.shown.back();
        EXPECT_EQ(MessageDlg("text", c.type, c.buttons), c.shown.back());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, c.caption);
        EXPECT_EQ(boxes[0].type & win::MB_ICONMASK, c.icon);
        // Compares the whole list, so both the choice of buttons and their order have to match the
        // set that was passed in.
        EXPECT_EQ(boxes[0].buttons, c.shown);
    }
}

TEST_F(DialogTest, InputQueryReturnsTheTypedText) {
    // The variable is both the initial text and the result: "old" loses its last letter, becomes
    // "ol", and "dé" makes it "oldé". The accented letter also checks that text outside ASCII
    // comes through whole.
    std::string value = "old";
    onDialog = [](win::HWND) {
        // The text comes selected; End puts the caret after it and Backspace takes the "d" off.
        Key(win::VK_END);
        Key(win::VK_BACK);
        win::presenter::TypeText("dé");
        Key(win::VK_RETURN);
    };
    EXPECT_TRUE(InputQuery("Caption", "Prompt", value));
    EXPECT_EQ(value, "oldé");
    // Typing changes only the edit field. After Escape the variable has to keep the result of the
    // first call, not "zzz".
    onDialog = [](win::HWND) {
        win::presenter::TypeText("zzz");
        Key(win::VK_ESCAPE);
    };
    EXPECT_FALSE(InputQuery("Caption", "Prompt", value));
    EXPECT_EQ(value, "oldé");
}

// Gives each test a new folder with b.txt, c.TXT, a.log and an empty subfolder sub. The upper-case
// extension tests that masks ignore case, and a.log sorts before the text files, so the first row
// of the list tells which filter is in force.
class FileDialogTest : public VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        // An array rather than a string literal, because mkdtemp writes the generated name over
        // the X characters in place.
        char tmpl[] = "/tmp/qorvel_vcl_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // Each stream is a temporary that closes at the end of its statement, so the files are
        // complete on disk before a dialog lists them.
        for (const char* f : {"b.txt", "c.TXT", "a.log"}) std::ofstream(dir + "/" + f) << "x";
        std::filesystem::create_directory(dir + "/sub");
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload reports a failure through ec instead of throwing, so the base
        // class is still torn down afterwards.
        std::filesystem::remove_all(dir, ec);
        VclTest::TearDown();
    }
    // A child of the file dialog by its item id.
    static win::HWND Part(win::HWND dlg, int id) { return win::GetDlgItem(dlg, id); }
    // Opens a row of a list box with the mouse. The row's rectangle is in the list's client
    // coordinates, and ClientPoint turns a point 20 pixels in and halfway down into the one the
    // presenter takes. A row that does not exist makes LB_GETITEMRECT return LB_ERR and stops the
    // helper before it clicks.
    static void DoubleClickRow(win::HWND dlg, int list, int row) {
        win::HWND l = Part(dlg, list);
        ASSERT_NE(l, nullptr);
        win::RECT ir{};
        ASSERT_NE(win::SendMessage(l, win::LB_GETITEMRECT, static_cast<win::WPARAM>(row),
                                   reinterpret_cast<win::LPARAM>(&ir)),
                  win::LB_ERR);
        win::POINT p = ClientPoint(l, ir.left + 20, (ir.top + ir.bottom) / 2);
        win::presenter::MouseMove(p);
        // Two press and release pairs at the same point make up the double click.
        for (int i = 0; i < 2; ++i) {
            win::presenter::MouseButtonEvent(win::presenter::MouseButton::Left, true, p);
            win::presenter::MouseButtonEvent(win::presenter::MouseButton::Left, false, p);
        }
    }
    // Has no slash at the end, so the tests put one between it and a file name.
    std::string dir;
};

TEST_F(FileDialogTest, TypedNameGivesTheFullPath) {
    TOpenDialog d(nullptr);
    d.SetInitialDir(dir);
    d.SetFilter("Text files (*.txt)|*.txt|All files (*.*)|*.*");
    std::string caption;
    // The name is typed without moving the focus first, which relies on the dialog opening with
    // the name field focused.
    onDialog = [&](win::HWND dlg) {
        caption = win::GetWindowTextString(dlg);
        win::presenter::TypeText("b.txt");
        Key(win::VK_RETURN);
    };
    ASSERT_TRUE(d.Execute());
    EXPECT_EQ(d.FileName(), dir + "/b.txt");
    EXPECT_EQ(caption, "Open");
    // The same dialog object is run again and cancelled: Execute returns false, and the name
    // chosen in the first run has to stay.
    onDialog = [](win::HWND) { Key(win::VK_ESCAPE); };
    EXPECT_FALSE(d.Execute());
    EXPECT_EQ(d.FileName(), dir + "/b.txt");
}

TEST_F(FileDialogTest, TheFileListShowsWhatTheFilterMatches) {
    // The filter index counts from 1: index 1 is the *.txt pair and index 2 the *.* pair.
    struct Case {
        int filterIndex;
        const char* first;
    };
    // Sorted without regard to case: "b.txt", "c.TXT" for *.txt; "a.log" first for *.*.
    for (const Case& c : {Case{1, "b.txt"}, Case{2, "a.log"}}) {
        SCOPED_TRACE(c.filterIndex);
        TOpenDialog d(nullptr);
        d.SetInitialDir(dir);
        d.SetFilter("Text files (*.txt)|*.txt|All files (*.*)|*.*");
        d.SetFilterIndex(c.filterIndex);
        // A double click on the first row both picks the file and accepts the dialog, so no Enter
        // follows.
        onDialog = [&](win::HWND dlg) { DoubleClickRow(dlg, fdiFileList, 0); };
        ASSERT_TRUE(d.Execute());
        EXPECT_EQ(d.FileName(), dir + "/" + c.first);
        EXPECT_EQ(d.FilterIndex(), c.filterIndex);
    }
}

TEST_F(FileDialogTest, OpenInsistsOnAnExistingFile) {
    TOpenDialog d(nullptr);
    d.SetInitialDir(dir);
    // Added to the options already set rather than replacing them, so the dialog keeps its
    // defaults.
    d.SetOptions(d.Options() | OpenOption(ofFileMustExist));
    onDialog = [](win::HWND) {
        win::presenter::TypeText("missing.txt");
        Key(win::VK_RETURN);
    };
    // Runs when the dialog rejects missing.txt. The box is ended first, so the keys after it are
    // meant for the file dialog, which is still open with the rejected name. Enter then accepts
    // a.log, which exists, and no second box appears.
    onBox = [](win::HWND box) {
        win::EndDialog(box, win::IDOK);
        // One Backspace for each of the 11 characters of "missing.txt".
        for (int i = 0; i < 11; ++i) Key(win::VK_BACK);
        win::presenter::TypeText("a.log");
        Key(win::VK_RETURN);
    };
    ASSERT_TRUE(d.Execute());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("File not found."), std::string::npos);
    EXPECT_EQ(d.FileName(), dir + "/a.log");
}

TEST_F(FileDialogTest, SaveAddsTheDefaultExtensionEntersFoldersAndAsksBeforeReplacing) {
    TSaveDialog d(nullptr);
    d.SetInitialDir(dir);
    // The extension is given without a dot; the dialog puts the dot in when it completes "conf" to
    // "conf.dat".
    d.SetDefaultExt("dat");
    d.SetOptions(d.Options() | OpenOption(ofOverwritePrompt));
    std::string caption;
    // Enter is pressed twice with different effects: "sub" names a folder, so the dialog stays
    // open and moves into it, while "conf" names no folder and is accepted there. The name typed
    // second needs no clearing of the first.
    onDialog = [&](win::HWND dlg) {
        caption = win::GetWindowTextString(dlg);
        win::presenter::TypeText("sub");
        Key(win::VK_RETURN);  // a folder name enters the folder
        win::presenter::TypeText("conf");
        Key(win::VK_RETURN);
    };
    ASSERT_TRUE(d.Execute());
    EXPECT_EQ(caption, "Save As");
    EXPECT_EQ(d.FileName(), dir + "/sub/conf.dat");
    // No question is asked, because sub/conf.dat does not exist yet, although the overwrite prompt
    // is on.
    EXPECT_TRUE(boxes.empty());

    // An existing file: the replace question; "No" keeps the dialog open, Esc then cancels.
    d.SetFileName("");
    // Stays in place for both runs below, which differ only in how the replace question is
    // answered.
    onDialog = [](win::HWND) {
        win::presenter::TypeText("b.txt");
        Key(win::VK_RETURN);
    };
    onBox = [](win::HWND box) {
        // Ending the box with No returns to the file dialog, so the Escape after it cancels that
        // dialog and Execute gives false.
        win::EndDialog(box, win::IDNO);
        Key(win::VK_ESCAPE);
    };
    EXPECT_FALSE(d.Execute());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("already exists"), std::string::npos);
    // "Yes" accepts it.
    boxes.clear();
    // The callback has to go, since it would answer No and press Escape again; without it, the box
    // takes the value in answer.
    onBox = nullptr;
    answer = win::IDYES;
    ASSERT_TRUE(d.Execute());
    EXPECT_EQ(d.FileName(), dir + "/b.txt");
    EXPECT_EQ(boxes.size(), 1u);
}

// The file types are a drop-down list showing the chosen type; a type chosen there lists its files.
TEST_F(FileDialogTest, TypingReplacesTheSuggestedNameAndTypesDropDown) {
    // The overwrite prompt is not set here, and other.txt is not in the folder, so a single Enter
    // is enough to finish.
    TSaveDialog d(nullptr);
    d.SetInitialDir(dir);
    d.SetFileName("conf.dat");
    d.SetFilter("Text files (*.txt)|*.txt|All files (*.*)|*.*");
    std::string shownType;
    int types = 0;
    bool dropDown = false;
    onDialog = [&](win::HWND dlg) {
        win::HWND list = Part(dlg, fdiFilterList);
        ASSERT_NE(list, nullptr);
        // CBS_DROPDOWNLIST consists of two bits, one of which is CBS_DROPDOWN. Comparing with the
        // full value keeps an editable drop-down box from passing the test.
        dropDown =
            (win::GetWindowLong(list, win::GWL_STYLE) & win::CBS_DROPDOWNLIST) == win::CBS_DROPDOWNLIST;
        types = static_cast<int>(win::SendMessage(list, win::CB_GETCOUNT, 0, 0));
        // No filter index was set, so the text shown is that of the first pair, and only its
        // description, not its mask.
        shownType = win::GetWindowTextString(list);
        // Nothing is deleted beforehand: if "conf.dat" were not selected, the typed text would be
        // added to it and the final path would differ.
        win::presenter::TypeText("other.txt");
        Key(win::VK_RETURN);
    };
    ASSERT_TRUE(d.Execute());
    EXPECT_TRUE(dropDown);
    EXPECT_EQ(types, 2);
    EXPECT_EQ(shownType, "Text files (*.txt)");
    EXPECT_EQ(d.FileName(), dir + "/other.txt") << "the suggested name comes selected and typing replaces it";
}

// The dialog opens over the window it is opened from.
TEST_F(FileDialogTest, OpensOverItsOwnerWindow) {
    auto owner = std::make_unique<TForm>(nullptr);
    owner->SetBounds(300, 200, 900, 600);
    owner->Show();
    // The dialog gets no owner component, so the active window is what ties it to the form.
    win::SetActiveWindow(owner->Handle());
    TOpenDialog d(nullptr);
    d.SetInitialDir(dir);
    win::RECT r{};
    onDialog = [&](win::HWND dlg) {
        win::GetWindowRect(dlg, &r);
        Key(win::VK_ESCAPE);
    };
    EXPECT_FALSE(d.Execute());
    // The centres are compared: 300 + 450 = 750 across and 200 + 300 = 500 down. One pixel of
    // tolerance allows for the halving of odd sizes.
    EXPECT_NEAR((r.left + r.right) / 2, 300 + 900 / 2, 1);
    EXPECT_NEAR((r.top + r.bottom) / 2, 200 + 600 / 2, 1);
}

// The dialogs' own texts and the message-box buttons follow the user's language: LC_ALL, then
// LC_MESSAGES, then LANG.
TEST_F(FileDialogTest, TextsFollowTheUsersLanguage) {
    // A missing value means the variable was not set at all, which differs from being set to an
    // empty string and is put back by unsetting it.
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* n : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(n);
        saved.push_back({n, v ? std::optional<std::string>(v) : std::nullopt});
    }
    // The environment belongs to the whole process, so it must be put back for the tests that
    // follow. Up to the call of restore the test uses EXPECT and no ASSERT, since an early return
    // would skip it.
    auto restore = [&] {
        for (const Saved& sv : saved) {
            if (sv.value)
                ::setenv(sv.name, sv.value->c_str(), 1);
            else
                ::unsetenv(sv.name);
        }
        // Putting the variables back is not enough: the texts change only when the environment is
        // read again.
        win::texts::ReadEnvironment();
    };
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* title;
        const char* save;
        const char* cancel;
        const char* nameLabel;
    };
    // The second row has LC_MESSAGES win over an English LANG. In the third, LC_ALL set to "C"
    // wins over two Russian values and gives the English texts.
    const Case cases[] = {
        {nullptr, nullptr, "ru_RU.UTF-8", "Сохранить как", "Сохранить", "Отмена", "Имя файла:"},
        {nullptr, "ru_RU.UTF-8", "en_US.UTF-8", "Сохранить как", "Сохранить", "Отмена", "Имя файла:"},
        {"C", "ru_RU.UTF-8", "ru_RU.UTF-8", "Save As", "Save", "Cancel", "File name:"},
        {nullptr, nullptr, "en_GB.UTF-8", "Save As", "Save", "Cancel", "File name:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // A null entry unsets the variable, so that neither the user's own settings nor the
        // previous row leak into this one.
        for (auto [n, v] : {std::pair{"LC_ALL", c.lcAll}, std::pair{"LC_MESSAGES", c.lcMessages},
                            std::pair{"LANG", c.lang}}) {
            if (v)
                ::setenv(n, v, 1);
            else
                ::unsetenv(n);
        }
        // Has to come after the variables are set and before the dialog is made, so that the
        // dialog is built with the new texts.
        win::texts::ReadEnvironment();
        TSaveDialog d(nullptr);
        d.SetInitialDir(dir);
        std::string title, save, cancel, nameLabel;
        onDialog = [&](win::HWND dlg) {
            title = win::GetWindowTextString(dlg);
            save = win::GetWindowTextString(Part(dlg, win::IDOK));
            cancel = win::GetWindowTextString(Part(dlg, win::IDCANCEL));
            nameLabel = win::GetWindowTextString(Part(dlg, fdiFileNameLabel));
            // Only the texts matter, so each dialog is cancelled, and Execute is expected to give
            // false.
            Key(win::VK_ESCAPE);
        };
        EXPECT_FALSE(d.Execute());
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(save, c.save);
        EXPECT_EQ(cancel, c.cancel);
        EXPECT_EQ(nameLabel, c.nameLabel);
    }
    // A message box's buttons.
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::setenv("LANG", "ru_RU.UTF-8", 1);
    win::texts::ReadEnvironment();
    std::vector<std::string> buttons;
    onBox = [&](win::HWND dlg) {
        for (int id : {win::IDOK, win::IDCANCEL})
            buttons.push_back(win::GetWindowTextString(win::GetDlgItem(dlg, id)));
        win::EndDialog(dlg, win::IDCANCEL);
    };
    win::MessageBox(nullptr, "Текст", "Заголовок", win::MB_OKCANCEL);
    // Called before the last check, so the user's language is back whatever the outcome.
    restore();
    EXPECT_EQ(buttons, (std::vector<std::string>{"ОК", "Отмена"}));
}

TEST_F(FileDialogTest, TheListWithTheFocusShowsIt) {
    TOpenDialog d(nullptr);
    d.SetInitialDir(dir);
    // Starting at -1 makes both checks fail if the callback never got as far as counting.
    int markedBefore = -1, markedAfter = -1;
    onDialog = [&](win::HWND dlg) {
        win::HWND files = Part(dlg, fdiFileList);
        ASSERT_NE(files, nullptr);
        win::RECT row{};
        win::SendMessage(files, win::LB_GETITEMRECT, 0, reinterpret_cast<win::LPARAM>(&row));
        // Dark pixels on the left edge of the first row, which is neither chosen nor the text.
        auto marked = [&] {
            // Painting is forced first, so the pixels read below show the current focus and not an
            // earlier picture.
            win::UpdateWindow(dlg);
            int n = 0;
            for (int y = row.top; y < row.bottom; ++y)
                if (ClientPixel(files, row.left, y) != win::GetSysColor(win::COLOR_WINDOW)) ++n;
            return n;
        };
        markedBefore = marked();
        // The focus is the only thing that changes between the two counts, so a difference between
        // them comes from the list's focus mark. No exact number is expected afterwards, just more
        // than three pixels, which leaves the pattern and the row height open.
        win::SetFocus(files);
        markedAfter = marked();
        Key(win::VK_ESCAPE);
    };
    EXPECT_FALSE(d.Execute());
    EXPECT_EQ(markedBefore, 0);
    EXPECT_GT(markedAfter, 3);
}

// The dialog is a window of the platform's dialog class made of its standard controls, and it is
// driven by the keyboard: Tab moves from the name to the folders, the arrows choose a folder, Enter
// there opens it, Tab goes round to the name again, and a name typed then is taken in that folder.
TEST_F(FileDialogTest, IsADialogOfStandardControlsDrivenByTheKeyboard) {
    TSaveDialog d(nullptr);
    d.SetInitialDir(dir);
    std::vector<std::pair<int, std::string>> classes;
    std::string dialogClass;
    onDialog = [&](win::HWND dlg) {
        char cls[32] = {};
        win::GetClassName(dlg, cls, sizeof cls);
        dialogClass = cls;
        // The braces turn the dialog's item constants into plain int, so that the list has one
        // element type together with IDOK and IDCANCEL.
        for (int id : {int{fdiFolderLabel}, int{fdiFileNameLabel}, int{fdiFilterLabel}, int{fdiFolderList},
                       int{fdiFileList}, int{fdiFileName}, int{fdiFilterList}, win::IDOK, win::IDCANCEL}) {
            char c[32] = {};
            win::GetClassName(win::GetDlgItem(dlg, id), c, sizeof c);
            classes.push_back({id, c});
        }
        EXPECT_EQ(win::GetFocus(), win::GetDlgItem(dlg, fdiFileName)) << "the name field comes first";
        Key(win::VK_TAB);   // to the folders
        Key(win::VK_DOWN);  // "..", then "sub"
        Key(win::VK_DOWN);
        // With the focus in the folder list, Enter opens the chosen folder; it must not accept the
        // dialog, which still needs a name.
        Key(win::VK_RETURN);
        for (int i = 0; i < 5; ++i) Key(win::VK_TAB);  // files, types, OK, Cancel, back to the name
        win::presenter::TypeText("inner.txt");
        Key(win::VK_RETURN);
    };
    ASSERT_TRUE(d.Execute());
    EXPECT_EQ(d.FileName(), dir + "/sub/inner.txt");
    // Compared with the literal name that Windows gives its dialog class, so the check does not
    // rest on the platform layer's own constant.
    EXPECT_EQ(dialogClass, "#32770");
    const std::vector<std::pair<int, std::string>> expected = {
        {fdiFolderLabel, "Static"},  {fdiFileNameLabel, "Static"}, {fdiFilterLabel, "Static"},
        {fdiFolderList, "ListBox"},  {fdiFileList, "ListBox"},     {fdiFileName, "Edit"},
        {fdiFilterList, "ComboBox"}, {win::IDOK, "Button"},        {win::IDCANCEL, "Button"}};
    EXPECT_EQ(classes, expected);
}

TEST_F(FileDialogTest, FilterTextsAreParsedInPairs) {
    // The bars split the text into four parts, which make two pairs of description and mask. The
    // semicolon does not split: it joins two masks within the first pair.
    auto f = TOpenDialog::ParseFilter("Text (*.txt)|*.txt;*.text|All|*.*");
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].first, "Text (*.txt)");
    EXPECT_EQ(f[0].second, "*.txt;*.text");
    EXPECT_EQ(f[1].second, "*.*");
    EXPECT_TRUE(TOpenDialog::ParseFilter("").empty());
    // A description without a mask is its own mask; empty masks are skipped.
    EXPECT_EQ(TOpenDialog::ParseFilter("*.dat").size(), 1u);
    EXPECT_TRUE(TOpenDialog::ParseFilter("Nothing|").empty());
}

// Finds a control by component name in a dialog that is itself a form. The result is null when the
// window belongs to no control, when nothing has that name, or when the component found is not a
// control, so callers check it before use.
TControl* DialogPart(win::HWND dlg, const char* name) {
    TWinControl* form = TWinControl::FindControl(dlg);
    return form ? dynamic_cast<TControl*>(form->FindComponent(name)) : nullptr;
}

TEST_F(DialogTest, CreateMessageDialogMakesTheFormWithoutShowingIt) {
    struct Case {
        TMsgDlgType type;
        TMsgDlgButtons buttons;
        const char* caption;
        std::vector<std::string> names;
    } cases[] = {
        {mtConfirmation, mbYesNoCancel, "Confirm", {"Yes", "No", "Cancel"}},
        {mtError, MsgDlgButton(mbOK) | MsgDlgButton(mbHelp), "Error", {"OK", "Help"}},
        {mtWarning, mbAbortRetryIgnore, "Warning", {"Abort", "Retry", "Ignore"}},
    };
    for (const Case& c : cases) {
        // The caller owns the returned form, and it is released at the end of each pass without
        // ever being shown.
        std::unique_ptr<TForm> form = CreateMessageDialog("The message", c.type, c.buttons);
        ASSERT_NE(form, nullptr);
        EXPECT_FALSE(form->Visible());
        EXPECT_EQ(form->Caption(), c.caption);
        // Below any valid position, so a first button placed at 0 still passes; after that, each
        // button has to lie further right than the one before.
        int lastLeft = -1;
        for (const std::string& name : c.names) {
            auto* b = dynamic_cast<TControl*>(form->FindComponent(name));
            ASSERT_NE(b, nullptr) << name;
            EXPECT_GT(b->Left(), lastLeft) << "buttons run left to right in the set's order";
            lastLeft = b->Left();
        }
        // For the error case that is OK, Help and the message, three components, so an extra or
        // missing button is noticed even if the named ones are found.
        EXPECT_EQ(form->ComponentCount(), static_cast<int>(c.names.size()) + 1);  // and the message
    }
    // The buttons answer with their modal results.
    std::unique_ptr<TForm> form = CreateMessageDialog("Save?", mtConfirmation, mbYesNoCancel);
    // Looks up the button by name and clicks just inside its corner. ShowModal must then return
    // the button's own modal result, which ends the dialog without further code.
    onDialog = [&](win::HWND dlg) {
        auto* no = dynamic_cast<TWinControl*>(DialogPart(dlg, "No"));
        ASSERT_NE(no, nullptr);
        Click(ClientPoint(no->Handle(), 10, 10));
    };
    EXPECT_EQ(form->ShowModal(), mrNo);
}

TEST_F(DialogTest, ApplicationHelpContextAsksTheHelpHandler) {
    // Records each request and returns true to report it as handled; the result of HelpContext
    // follows from that.
    struct Help : TObject {
        std::vector<std::pair<unsigned, std::intptr_t>> calls;
        bool Answer(unsigned command, std::intptr_t data, bool&) {
            calls.emplace_back(command, data);
            return true;
        }
    } help;
    EXPECT_FALSE(Application->HelpContext(5)) << "no help system";
    Application->OnHelp = THelpEvent(&help, &Help::Answer);
    EXPECT_TRUE(Application->HelpContext(77));
    // The handler refers to a local object, so it has to be taken off the application before that
    // object is gone.
    Application->OnHelp = nullptr;
    ASSERT_EQ(help.calls.size(), 1u);
    EXPECT_EQ(help.calls[0], (std::pair<unsigned, std::intptr_t>{1u, 77}));
}

TEST_F(DialogTest, PictureDialogsFilterEveryGraphicFormatAndFileDialogsKeepTheirHistory) {
    TOpenPictureDialog open(nullptr);
    TSavePictureDialog save(nullptr);
    EXPECT_EQ(open.Filter(), TPicture::GraphicFilter());
    EXPECT_EQ(save.Filter(), TPicture::GraphicFilter());
    EXPECT_NE(open.Filter().find("*.bmp"), std::string::npos);
    TStringList history;
    history.Add("/tmp/a.txt");
    history.Add("/tmp/b.txt");
    open.SetHistoryList(&history);
    // Emptying the source list after it was handed over shows whether the dialog still depends on
    // it.
    history.Clear();
    EXPECT_EQ(open.HistoryList()->Count(), 2) << "the list is copied";
    EXPECT_EQ(open.FileEditStyle(), fsEdit);
    open.SetFileEditStyle(fsComboBox);
    EXPECT_EQ(open.FileEditStyle(), fsComboBox);
    open.SetHelpContext(9);
    EXPECT_EQ(open.HelpContext(), 9);
}

TEST_F(DialogTest, ColorDialogPicksASwatchOrKeepsTheColourOnCancel) {
    TColorDialog d(nullptr);
    d.SetColor(clBlack);
    d.CustomColors()->Add("FF0000");  // RRGGBB: red
    std::string caption;
    // Clicks the middle of a swatch in a grid eight columns wide with cells of 24 pixels. Index 12
    // is column 4 of row 1, so the point is (4 * 24 + 12, 24 + 12) = (108, 36); index 0 gives (12,
    // 12).
    auto clickCell = [](win::HWND dlg, const char* grid, int index) {
        auto* g = dynamic_cast<TWinControl*>(DialogPart(dlg, grid));
        ASSERT_NE(g, nullptr);
        Click(ClientPoint(g->Handle(), (index % 8) * 24 + 12, (index / 8) * 24 + 12));
    };
    onDialog = [&](win::HWND dlg) {
        caption = win::GetWindowTextString(dlg);
        clickCell(dlg, "BasicColors", 8 + 4);  // second row, fifth: 0x00FFFF (cyan)
        Key(win::VK_ESCAPE);
    };
    EXPECT_FALSE(d.Execute());
    EXPECT_EQ(caption, "Color");
    // The swatch was clicked before Escape, so the dialog must hold the choice back until it is
    // accepted.
    EXPECT_EQ(d.Color(), clBlack);
    onDialog = [&](win::HWND dlg) {
        clickCell(dlg, "BasicColors", 8 + 4);
        Key(win::VK_RETURN);
    };
    EXPECT_TRUE(d.Execute());
    EXPECT_EQ(d.Color(), static_cast<TColor>(win::RGB(0, 0xFF, 0xFF)));
    onDialog = [&](win::HWND dlg) {
        clickCell(dlg, "CustomColors", 0);
        Key(win::VK_RETURN);
    };
    EXPECT_TRUE(d.Execute());
    // A TColor keeps red in the lowest byte, while the custom colour text puts it first: "FF0000"
    // has to come out as 0x0000FF, not as blue.
    EXPECT_EQ(d.Color(), static_cast<TColor>(win::RGB(0xFF, 0, 0)));
}

}  // namespace
}  // namespace qorvel::test
