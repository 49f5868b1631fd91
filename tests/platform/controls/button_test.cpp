// Buttons and statics: checks by message, mouse and keyboard, radio groups, notifications and the
// classic drawing of the main kinds.
#include "tests/platform/controls/controls_fixture.h"

using namespace win;
using ctltest::ControlsTest;
namespace t = qorvel::test;

namespace {

// The fixture is used as it stands. Each test makes its controls with Make as children of host,
// drives them by message or simulated input, then compares the state the control reports with the
// notes that HostProc recorded. Google Test builds a new fixture object for each test, so notes
// starts empty every time.
class Buttons : public ControlsTest {};

TEST_F(Buttons, ClicksStepTheCheckStateOfEachKind) {
    struct Case {
        DWORD style;
        // BM_GETCHECK values, one per click. The length sets how many clicks are sent, while the
        // BN_CLICKED count below is fixed at 3, so a new row needs exactly three entries.
        std::vector<WPARAM> afterEachClick;
    } cases[] = {
        {BS_PUSHBUTTON, {0, 0, 0}},      {BS_CHECKBOX, {0, 0, 0}},  // not automatic: the owner decides
        {BS_AUTOCHECKBOX, {1, 0, 1}},    {BS_AUTO3STATE, {1, 2, 0}},
        {BS_AUTORADIOBUTTON, {1, 1, 1}}, {BS_RADIOBUTTON, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        HWND b = Make(kButtonClass, "b", c.style, 10, 10, 100, 24);
        // The list outlives the button of the previous row. Emptying it keeps the count right even
        // if a new window gets a handle value used before.
        notes.clear();
        for (std::size_t i = 0; i < c.afterEachClick.size(); ++i) {
            SendMessage(b, BM_CLICK, 0, 0);
            EXPECT_EQ(static_cast<WPARAM>(SendMessage(b, BM_GETCHECK, 0, 0)), c.afterEachClick[i])
                << "style " << c.style << " click " << i;
        }
        // The notification does not depend on a change of state: BS_AUTORADIOBUTTON stays at 1
        // after the first click and still has to report all three.
        EXPECT_EQ(CountCode(b, BN_CLICKED), 3) << "style " << c.style;
        DestroyWindow(b);
    }
}

TEST_F(Buttons, SetCheckKeepsToTheStatesOfTheKind) {
    HWND two = Make(kButtonClass, "two", BS_AUTOCHECKBOX, 10, 10, 100, 20);
    HWND three = Make(kButtonClass, "three", BS_3STATE, 10, 40, 100, 20);
    HWND push = Make(kButtonClass, "push", BS_PUSHBUTTON, 10, 70, 100, 20);
    // The same request ends differently by kind: the two-state box turns BST_INDETERMINATE (2)
    // into 1, BS_3STATE keeps the 2, and the push button stays at 0 even when told to be checked.
    SendMessage(two, BM_SETCHECK, BST_INDETERMINATE, 0);
    SendMessage(three, BM_SETCHECK, BST_INDETERMINATE, 0);
    SendMessage(push, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessage(two, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
    EXPECT_EQ(SendMessage(three, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_INDETERMINATE));
    EXPECT_EQ(SendMessage(push, BM_GETCHECK, 0, 0), 0);
    EXPECT_TRUE(notes.empty()) << "setting a check by message does not notify";
}

TEST_F(Buttons, AutoRadioButtonsUncheckTheirGroupOnly) {
    // Creation order matters. A group runs from one WS_GROUP control up to the next, so a and b
    // belong together and c starts another.
    HWND a = Make(kButtonClass, "a", BS_AUTORADIOBUTTON | WS_GROUP, 10, 10, 100, 20, 1);
    HWND b = Make(kButtonClass, "b", BS_AUTORADIOBUTTON, 10, 30, 100, 20, 2);
    HWND c = Make(kButtonClass, "c", BS_AUTORADIOBUTTON | WS_GROUP, 10, 50, 100, 20, 3);  // next group
    SendMessage(a, BM_CLICK, 0, 0);
    // c is checked before b is clicked, so a click on b that cleared too much would show as c
    // falling back to 0.
    SendMessage(c, BM_CLICK, 0, 0);
    t::Click(t::ClientPoint(b, 30, 10));
    EXPECT_EQ(SendMessage(a, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), 1);
    // Looks the button up by its id, the last argument given to Make, so 2 means b.
    EXPECT_EQ(IsDlgButtonChecked(host, 2), 1u);
}

TEST_F(Buttons, MouseClickCountsOnlyWhenReleasedInside) {
    HWND b = Make(kButtonClass, "OK", BS_PUSHBUTTON, 10, 10, 80, 24);
    t::MouseDown(t::ClientPoint(b, 40, 12));
    EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
    EXPECT_EQ(GetFocus(), b);
    // x = 200 is beyond the 80-pixel width. The button must still notice the move while the mouse
    // is held down, and drop its pushed look.
    t::MoveMouse(t::ClientPoint(b, 200, 12));
    EXPECT_FALSE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
    t::MouseUp(t::ClientPoint(b, 200, 12));
    EXPECT_EQ(CountCode(b, BN_CLICKED), 0);
    // A full click after the abandoned one shows that the earlier press left no state behind that
    // blocks or doubles the next.
    t::Click(t::ClientPoint(b, 40, 12));
    EXPECT_EQ(CountCode(b, BN_CLICKED), 1);
    EXPECT_FALSE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
}

// An owner that releases the capture before the button sees the button-up (as a subclassing
// framework does) keeps the click; another window taking the mouse cancels it.
LRESULT ReleasingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // Shared by every window that uses this procedure, so only one button can be subclassed with
    // it at a time.
    static WNDPROC old;
    // WM_NULL with w == 1 is a setup call that hands over the procedure to forward to. It has to
    // come before any other message, because old holds nothing until then.
    if (m == WM_NULL && w == 1) {
        old = WNDPROC(static_cast<LONG_PTR>(l));
        return 0;
    }
    // The capture is gone before the button's own procedure gets the button-up, which is the order
    // the test wants to provoke.
    if (m == WM_LBUTTONUP && GetCapture() == h) ReleaseCapture();
    return CallWindowProc(old, h, m, w, l);
}

TEST_F(Buttons, ReleasingTheCaptureKeepsTheClickTakingItCancels) {
    HWND b = Make(kButtonClass, "x", BS_PUSHBUTTON, 10, 10, 80, 24);
    WNDPROC old = SetWindowProc(b, WNDPROC(&ReleasingProc));
    // Called directly instead of sent, right after the swap, so that old is filled before the
    // first mouse message.
    ReleasingProc(b, WM_NULL, 1, static_cast<LPARAM>(static_cast<LONG_PTR>(old)));
    t::Click(t::ClientPoint(b, 40, 12));
    EXPECT_EQ(CountCode(b, BN_CLICKED), 1);
    t::MouseDown(t::ClientPoint(b, 40, 12));
    // The host takes the mouse in the middle of a press and lets it go again. The button-up that
    // follows is over the button, yet the count must stay at the 1 from the first half.
    SetCapture(host);
    ReleaseCapture();
    t::MouseUp(t::ClientPoint(b, 40, 12));
    EXPECT_EQ(CountCode(b, BN_CLICKED), 1);
    EXPECT_FALSE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
}

TEST_F(Buttons, SpaceClicksTheFocusedButtonOnRelease) {
    HWND b = Make(kButtonClass, "x", BS_AUTOCHECKBOX, 10, 10, 80, 24);
    // Keyboard input goes to the window with the focus, so without this the key would not reach
    // the button.
    SetFocus(b);
    t::KeyDown(VK_SPACE);
    EXPECT_EQ(CountCode(b, BN_CLICKED), 0);
    EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
    // The release does both jobs at once: it sends BN_CLICKED and, as the box is automatic, steps
    // the check from 0 to 1.
    t::KeyUp(VK_SPACE);
    EXPECT_EQ(CountCode(b, BN_CLICKED), 1);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 1);
}

TEST_F(Buttons, ImagesAndDialogCodes) {
    HWND b = Make(kButtonClass, "", BS_PUSHBUTTON | BS_BITMAP, 10, 10, 80, 24);
    HBITMAP bmp = CreateBitmap(8, 8, 1, 32, nullptr);
    // BM_SETIMAGE returns the image it replaces, hence 0 the first time. The icon query further
    // down also gives 0, because the stored image is a bitmap.
    EXPECT_EQ(SendMessage(b, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bmp)), 0);
    EXPECT_EQ(SendMessage(b, BM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(bmp));
    EXPECT_EQ(SendMessage(b, BM_GETIMAGE, IMAGE_ICON, 0), 0);
    EXPECT_TRUE(SendMessage(b, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON);
    SendMessage(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_TRUE(SendMessage(b, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
    // The test owns the bitmap, so the button that refers to it goes first.
    DestroyWindow(b);
    DeleteObject(bmp);
}

TEST_F(Buttons, ClassicDrawing) {
    HWND push = Make(kButtonClass, "", BS_DEFPUSHBUTTON, 10, 10, 80, 30);
    HWND check = Make(kButtonClass, "", BS_AUTOCHECKBOX, 10, 60, 80, 20);
    SendMessage(check, BM_SETCHECK, BST_CHECKED, 0);
    // Pixels are only meaningful after painting, so pending paints are forced out before any is
    // read. The captions are empty, so no text can cover the sampled points.
    UpdateWindow(host);
    t::Pump();
    // Default push button: a black outer frame, the face in the button colour.
    EXPECT_EQ(t::ClientPixel(push, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(t::ClientPixel(push, 40, 15), GetSysColor(COLOR_3DFACE));
    // Check box: a window-coloured box with a dark check mark in its middle.
    int top = (20 - 13) / 2;
    // The 13-pixel box is centred in a height of 20: (20 - 13) / 2 = 3 in whole numbers, so this
    // samples (3, 6), near the box's upper left corner and clear of the mark.
    EXPECT_EQ(t::ClientPixel(check, 3, top + 3), GetSysColor(COLOR_WINDOW));
    bool markFound = false;
    // Scans x 3 to 9 and y 6 to 12 for a single dark pixel, so the exact shape of the mark is left
    // open.
    for (int y = top + 3; y < top + 10; ++y)
        for (int x = 3; x < 10; ++x)
            if (t::ClientPixel(check, x, y) == GetSysColor(COLOR_WINDOWTEXT)) markFound = true;
    EXPECT_TRUE(markFound);
}

TEST_F(Buttons, StaticTextPassesClicksThroughUnlessItNotifies) {
    HWND plain = Make(kStaticClass, "label", SS_LEFT, 10, 10, 100, 20, 7);
    HWND notify = Make(kStaticClass, "link", SS_LEFT | SS_NOTIFY, 10, 40, 100, 20, 8);
    // HTTRANSPARENT hands the mouse on to the window underneath, which is how a label without
    // SS_NOTIFY stays out of the way.
    EXPECT_EQ(SendMessage(plain, WM_NCHITTEST, 0, MAKELPARAM(70, 70)), HTTRANSPARENT);
    t::Click(t::ClientPoint(notify, 5, 5));
    EXPECT_EQ(CountCode(notify, STN_CLICKED), 1);
    EXPECT_EQ(SendMessage(plain, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    HICON icon = reinterpret_cast<HICON>(static_cast<std::intptr_t>(0x1234));
    HWND ic = Make(kStaticClass, "", SS_ICON, 10, 70, 32, 32, 9);
    // Only storing and reading back the handle is tested; nothing here forces the control to paint
    // it.
    SendMessage(ic, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    EXPECT_EQ(SendMessage(ic, STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(icon));
    EXPECT_EQ(SendMessage(ic, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
}

TEST_F(Buttons, EtchedStaticDrawsAnEdge) {
    HWND line = Make(kStaticClass, "", SS_ETCHEDHORZ, 10, 10, 100, 2);
    UpdateWindow(host);
    t::Pump();
    // The line is two pixels high: shadow in row 0, highlight in row 1.
    EXPECT_EQ(t::ClientPixel(line, 50, 0), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(t::ClientPixel(line, 50, 1), GetSysColor(COLOR_3DHIGHLIGHT));
}

}  // namespace
