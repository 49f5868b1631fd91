// Window classes, creation and destruction order, longs, text, properties and the window tree.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>

#include "platform/sys/optional_entries.h"
#include "tests/support/win_support.h"

using namespace win;
using qorvel::test::MessageNames;
using qorvel::test::MessageSpy;
using qorvel::test::PlainProc;

namespace {

// Fails creation at the message named in the window's create parameter.
LRESULT FailingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // Other messages carry something else in lParam, so it is read as a CREATESTRUCT only under
    // this check. The message to fail at travels as a plain number inside the create parameter,
    // not as a pointer to follow.
    if (m == WM_NCCREATE || m == WM_CREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(l);
        UINT failAt = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(cs->lpCreateParams));
        // The two messages refuse creation with different values: WM_NCCREATE with FALSE,
        // WM_CREATE with -1, since 0 from WM_CREATE means that creation goes on.
        if (m == failAt) return m == WM_NCCREATE ? FALSE : -1;
    }
    return DefWindowProc(h, m, w, l);
}

class WindowBasics : public qorvel::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The 16 and 8 are the extra bytes per window and per class. ClassRegistrationAndInfo
        // reads them back and WindowAndClassLongs tests offsets at their very edge, so changing
        // them breaks both tests.
        RegisterTestClass("TestWnd", PlainProc, 0, nullptr, 16, 8);
        RegisterTestClass("FailWnd", FailingProc);
    }
};

const std::vector<UINT> kCreationMessages = {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE,   WM_CREATE,
                                             WM_SIZE,          WM_MOVE,     WM_PARENTNOTIFY, WM_SHOWWINDOW};

TEST_F(WindowBasics, CreationAndDestructionFollowThePlatformOrder) {
    MessageSpy spy;
    // These two depend on where the pointer is, not on the creation being checked.
    spy.Ignore({WM_NCHITTEST, WM_SETCURSOR});
    HWND parent = CreateWindowEx(0, "TestWnd", "Parent", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_TRUE(parent);
    // The parent is watched only after its own creation, so its part of the log holds just what
    // the child causes.
    spy.Watch(parent);
    // The child's first messages arrive before CreateWindowEx returns its handle, so Watch on that
    // handle would come too late to see them.
    spy.WatchNewWindows();
    // For a WS_CHILD window the menu argument is the child's id. The 7 comes back in the
    // WM_PARENTNOTIFY check below.
    HWND child = CreateWindowEx(0, "TestWnd", "Child", WS_CHILD | WS_VISIBLE, 5, 5, 50, 40, parent,
                                reinterpret_cast<HMENU>(std::uintptr_t{7}), nullptr, nullptr);
    ASSERT_TRUE(child);
    // Child: no WM_GETMINMAXINFO (no thick frame); the parent hears of it through WM_PARENTNOTIFY.
    std::vector<UINT> expectChild = {
        WM_NCCREATE,   WM_NCCALCSIZE,        WM_CREATE,          WM_SIZE, WM_MOVE,
        WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED};
    // The filter lists WM_GETMINMAXINFO although the expected sequence lacks it, so an unwanted
    // one would show up here and fail the comparison.
    auto gotChild = spy.Only({WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
                              WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED},
                             child);
    EXPECT_EQ(MessageNames(gotChild), MessageNames(expectChild));
    ASSERT_EQ(spy.Count(parent, WM_PARENTNOTIFY), 1);
    for (const auto& m : spy.Log())
        if (m.hwnd == parent && m.message == WM_PARENTNOTIFY) {
            // WM_PARENTNOTIFY packs the event into the low word of wParam and the child's id into
            // the high word; lParam is the child's handle.
            EXPECT_EQ(LOWORD(m.wParam), WM_CREATE);
            EXPECT_EQ(HIWORD(m.wParam), 7);
            EXPECT_EQ(reinterpret_cast<HWND>(m.lParam), child);
        }

    HWND grandchild =
        CreateWindowEx(0, "TestWnd", "", WS_CHILD, 0, 0, 10, 10, child, nullptr, nullptr, nullptr);
    ASSERT_TRUE(grandchild);
    // Dropping the creation messages leaves only the destruction in the log. The grandchild is
    // still covered, because WatchNewWindows was on when it was created.
    spy.Clear();
    EXPECT_TRUE(DestroyWindow(child));
    // WM_DESTROY parent-first, WM_NCDESTROY children-first.
    std::vector<std::pair<HWND, UINT>> order;
    // Both windows go into one list of handle and message pairs, because the point is how their
    // messages interleave; a list per window would lose that.
    for (const auto& m : spy.Log())
        if (m.message == WM_DESTROY || m.message == WM_NCDESTROY) order.emplace_back(m.hwnd, m.message);
    std::vector<std::pair<HWND, UINT>> expected = {
        {child, WM_DESTROY}, {grandchild, WM_DESTROY}, {grandchild, WM_NCDESTROY}, {child, WM_NCDESTROY}};
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(grandchild));
    // The parent survives and must no longer link to the destroyed child.
    EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr);
}

TEST_F(WindowBasics, TopLevelCreationSendsTheFullSequence) {
    MessageSpy spy;
    spy.WatchNewWindows();
    HWND h = CreateWindowEx(0, "TestWnd", "T", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                            nullptr, nullptr, nullptr);
    ASSERT_TRUE(h);
    // WM_SIZE and WM_MOVE are left out of the filter, so their place in the sequence is not
    // checked here. Activation and focus must fall between WM_SHOWWINDOW and the closing
    // WM_WINDOWPOSCHANGED.
    auto got = spy.Only({WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SHOWWINDOW, WM_ACTIVATE,
                         WM_SETFOCUS, WM_WINDOWPOSCHANGED},
                        h);
    std::vector<UINT> want = {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE,
                              WM_SHOWWINDOW,    WM_ACTIVATE, WM_SETFOCUS,   WM_WINDOWPOSCHANGED};
    EXPECT_EQ(MessageNames(got), MessageNames(want));
    EXPECT_EQ(GetActiveWindow(), h);
    EXPECT_EQ(GetFocus(), h);
}

struct FailCase {
    // Handed to FailingProc through the create parameter, so it has to be WM_NCCREATE or
    // WM_CREATE; with another value the creation would not be refused.
    UINT failAt;
    std::vector<UINT> afterwards;  // messages the failing window still gets after the failure
};

// Debug builds stop a worker thread that changes a window: the window's state belongs to its thread.
TEST_F(WindowBasics, AnotherThreadChangingAWindowStopsADebugBuild) {
#ifdef NDEBUG
    GTEST_SKIP() << "release builds do not check the calling thread";
#else
    HWND h = CreateWindowEx(0, "TestWnd", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    // The call field must match the name at the start of the check's output, which is not always
    // the function called: InvalidateRect is reported as RedrawWindow.
    const struct {
        const char* call;
        std::function<void()> run;
    } cases[] = {
        {"DestroyWindow", [h] { DestroyWindow(h); }},
        {"SetWindowPos", [h] { SetWindowPos(h, nullptr, 1, 1, 5, 5, SWP_NOZORDER); }},
        {"ShowWindow", [h] { ShowWindow(h, SW_SHOW); }},
        {"RedrawWindow", [h] { InvalidateRect(h, nullptr, TRUE); }},
        {"SetWindowText", [h] { SetWindowText(h, "x"); }},
        {"SetParent", [h] { SetParent(h, nullptr); }},
    };
    // The threadsafe style runs the test binary afresh for each death check instead of continuing
    // from a bare fork, which suits statements that start threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& c : cases) {
        // The statement runs in a child process, so the worker's abort does not end this one and h
        // is still alive here for the next case. The text is matched against what the child wrote
        // to stderr.
        EXPECT_DEATH(std::thread(c.run).join(), std::string(c.call) + ": the window belongs to thread")
            << c.call;
    }
    // The owning thread is not stopped.
    EXPECT_TRUE(SetWindowPos(h, nullptr, 1, 1, 5, 5, SWP_NOZORDER));
    EXPECT_TRUE(DestroyWindow(h));
#endif
}

TEST_F(WindowBasics, FailedCreationCleansUpAndReturnsNull) {
    // A refused WM_NCCREATE means that WM_CREATE was never sent, so there is no WM_DESTROY to pair
    // with it, only WM_NCDESTROY. A refused WM_CREATE gets both.
    const FailCase cases[] = {
        {WM_NCCREATE, {WM_NCDESTROY}},
        {WM_CREATE, {WM_DESTROY, WM_NCDESTROY}},
    };
    for (const FailCase& c : cases) {
        MessageSpy spy;
        spy.WatchNewWindows();
        HWND h = CreateWindowEx(0, "FailWnd", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                reinterpret_cast<LPVOID>(std::uintptr_t{c.failAt}));
        EXPECT_EQ(h, nullptr);
        ASSERT_FALSE(spy.Log().empty());
        // CreateWindowEx returned null, so the log is the only source of the failed window's
        // handle. The assertion before this keeps front() from running on an empty log.
        HWND made = spy.Log().front().hwnd;
        EXPECT_FALSE(IsWindow(made));
        auto msgs = spy.Only({WM_DESTROY, WM_NCDESTROY});
        EXPECT_EQ(MessageNames(msgs), MessageNames(c.afterwards)) << MessageNames({c.failAt});
    }
    // No half-made window may stay among the top-level windows after either failure.
    EXPECT_EQ(GetTopWindow(nullptr), nullptr);
}

TEST_F(WindowBasics, ChildRequiresALiveParentAndUnknownClassFails) {
    EXPECT_EQ(CreateWindowEx(0, "TestWnd", "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    HWND p = CreateWindowEx(0, "TestWnd", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // The handle is kept and used as a parent after its window is gone; a stale parent must be
    // refused just like a null one.
    DestroyWindow(p);
    EXPECT_EQ(CreateWindowEx(0, "TestWnd", "", WS_CHILD, 0, 0, 1, 1, p, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(WindowBasics, ClassRegistrationAndInfo) {
    WNDCLASSEX wc;
    wc.lpszClassName = "testwnd";  // names compare without case
    wc.lpfnWndProc = PlainProc;
    // Registering a name that is already taken returns 0, even when the case differs.
    EXPECT_EQ(RegisterClassEx(&wc), 0);
    WNDCLASSEX info;
    ASSERT_TRUE(GetClassInfoEx(nullptr, "TESTWND", &info));
    EXPECT_EQ(info.cbWndExtra, 16);
    EXPECT_EQ(info.cbClsExtra, 8);
    EXPECT_TRUE(info.lpfnWndProc == WNDPROC(PlainProc));
    // The lookup used other capitals, but the class reports the spelling it was registered with.
    EXPECT_STREQ(info.lpszClassName, "TestWnd");
    HWND h = CreateWindowEx(0, "TestWnd", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // GetClassName counts characters without the terminator. The seven letters of TestWnd and a
    // null exactly fill 8 bytes, while the 4-byte buffer below gets "Tes" and a null and returns
    // 3.
    char name[8];
    EXPECT_EQ(GetClassName(h, name, sizeof name), 7);
    EXPECT_STREQ(name, "TestWnd");
    char small[4];
    EXPECT_EQ(GetClassName(h, small, sizeof small), 3);
    EXPECT_STREQ(small, "Tes");
    // A class with live windows stays registered.
    EXPECT_FALSE(UnregisterClass("TestWnd", nullptr));
    // The last window of the class has to go first, or the unregistration below would be refused
    // as the one above was.
    DestroyWindow(h);
    EXPECT_TRUE(UnregisterClass("TestWnd", nullptr));
    EXPECT_FALSE(GetClassInfoEx(nullptr, "TestWnd", &info));
    // Class atoms name the class too.
    wc.lpszClassName = "AtomClass";
    // The structure is reused with the same window procedure; only the class name has changed.
    ATOM a = RegisterClassEx(&wc);
    ASSERT_NE(a, 0);
    HWND byAtom =
        CreateWindowEx(0, MAKEINTATOM(a), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(byAtom);
    EXPECT_EQ(GetClassNameString(byAtom), "AtomClass");
    EXPECT_EQ(GetClassLong(byAtom, GCW_ATOM), a);
    DestroyWindow(byAtom);
    UnregisterClass("AtomClass", nullptr);
    // "#32770" is the integer atom 0x8002: the dialog class is known by either form.
    wc.lpszClassName = "#32770";
    // The result is left unchecked on purpose: this only makes sure the name is free, so that the
    // registration below cannot fail as a duplicate.
    UnregisterClass("#32770", nullptr);
    // The number after the # is the atom itself: 32770 is 0x8002. Other names get whatever atom is
    // handed out, which is why AtomClass was only compared with 0.
    EXPECT_EQ(RegisterClassEx(&wc), 0x8002);
    HWND dlg =
        CreateWindowEx(0, MAKEINTATOM(0x8002), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(GetClassNameString(dlg), "#32770");
    EXPECT_EQ(FindWindowEx(nullptr, nullptr, "#32770", nullptr), dlg);
    DestroyWindow(dlg);
    UnregisterClass(MAKEINTATOM(0x8002), nullptr);
    char atomName[16];
    // 0x8000 is 32768, so the atom's name is the text "#32768": six characters, not counting the
    // terminator.
    EXPECT_EQ(GlobalGetAtomName(0x8000, atomName, sizeof atomName), 6u);
    EXPECT_STREQ(atomName, "#32768");
}

TEST_F(WindowBasics, WindowAndClassLongs) {
    HWND h = CreateWindowEx(WS_EX_TOOLWINDOW, "TestWnd", "", WS_POPUP | WS_BORDER, 0, 0, 10, 10, nullptr,
                            nullptr, nullptr, nullptr);
    // The mask limits the comparison to the two requested bits, so other style bits do not matter.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)) & (WS_POPUP | WS_BORDER), WS_POPUP | WS_BORDER);
    EXPECT_TRUE(GetWindowLong(h, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    // The setter returns the previous value, which is 0 on a fresh window, but 0 is also its
    // failure result. That is why each successful write is confirmed by a read.
    EXPECT_EQ(SetWindowLongPtr(h, GWLP_USERDATA, 1234), 0);
    EXPECT_EQ(GetWindowLongPtr(h, GWLP_USERDATA), 1234);
    EXPECT_EQ(SetWindowLongPtr(h, GWLP_ID, 99), 0);
    EXPECT_EQ(GetWindowLongPtr(h, GWLP_ID), 99);
    // Extra bytes: in range they store, out of range they fail without touching memory.
    EXPECT_EQ(SetWindowLongPtr(h, 8, 0x1122334455667788LL), 0);
    EXPECT_EQ(GetWindowLongPtr(h, 8), 0x1122334455667788LL);
    // A LONG read takes four of the eight bytes stored at offset 8. On a little-endian machine
    // those are the low half, 0x55667788.
    EXPECT_EQ(GetWindowLong(h, 8), static_cast<LONG>(0x55667788));
    // Eight bytes from offset 9 would end at 17, one past the 16 extra bytes. The read at 13 below
    // fails the same way: 13 + 4 is 17.
    EXPECT_EQ(SetWindowLongPtr(h, 9, 1), 0);
    EXPECT_EQ(GetWindowLongPtr(h, 9), 0);
    EXPECT_EQ(GetWindowLong(h, 13), 0);
    // Negative indexes name fixed slots rather than offsets, and -100 is none of them.
    EXPECT_EQ(SetWindowLong(h, -100, 5), 0);
    // Class longs
    EXPECT_EQ(SetClassLong(h, 4, 77), 0u);
    // Four bytes at offset 4 end exactly at the class's 8 extra bytes and fit; at offset 8 no room
    // is left, so that read gives 0.
    EXPECT_EQ(GetClassLong(h, 4), 77u);
    EXPECT_EQ(GetClassLong(h, 8), 0u);
    // A system color stands in for a brush as its index plus one, so that color 0 is not mistaken
    // for a null brush. The value must come back as it was stored.
    SetClassLongPtr(h, GCLP_HBRBACKGROUND, static_cast<LONG_PTR>(COLOR_WINDOW + 1));
    EXPECT_EQ(GetClassLongPtr(h, GCLP_HBRBACKGROUND), static_cast<ULONG_PTR>(COLOR_WINDOW + 1));
    SetClassLong(h, GCL_STYLE, CS_DBLCLKS);
    EXPECT_EQ(GetClassLong(h, GCL_STYLE), CS_DBLCLKS);
    // The test class has the standard arrow as its cursor, and loading a system cursor again must
    // yield the same shared handle for this to hold.
    EXPECT_EQ(GetClassLongPtr(h, GCLP_HCURSOR), reinterpret_cast<ULONG_PTR>(LoadCursor(nullptr, IDC_ARROW)));
}

TEST_F(WindowBasics, StyleChangesAreAnnounced) {
    HWND h = CreateWindowEx(0, "TestWnd", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    MessageSpy spy;
    // Watching starts after creation, so the full log consists of what the style change sends, and
    // exactly two messages are allowed.
    spy.Watch(h);
    DWORD old = static_cast<DWORD>(SetWindowLong(h, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_BORDER)));
    EXPECT_EQ(old & WS_BORDER, 0u);
    EXPECT_EQ(MessageNames(spy.Messages(h)), MessageNames({WM_STYLECHANGING, WM_STYLECHANGED}));
    // wParam holds the index that was changed. GWL_STYLE is negative (-16), so it arrives
    // sign-extended to pointer width.
    EXPECT_EQ(spy.Log()[0].wParam, static_cast<WPARAM>(static_cast<std::intptr_t>(GWL_STYLE)));
}

TEST_F(WindowBasics, TextIsUtf8AndNeverCutInsideACharacter) {
    const char* text = "Канал 1";  // Cyrillic: two bytes per letter
    HWND h = CreateWindowEx(0, "TestWnd", text, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // The length is in bytes, not letters: five Cyrillic letters at two bytes each, a space and a
    // digit make 12.
    EXPECT_EQ(GetWindowTextLength(h), static_cast<int>(std::strlen(text)));
    EXPECT_EQ(GetWindowTextString(h), text);
    char buf[6];
    int n =
        GetWindowText(h, buf, sizeof buf);  // room for 5 bytes: two letters (4 bytes), not half of the third
    EXPECT_EQ(n, 4);
    EXPECT_STREQ(buf, "Ка");
    EXPECT_TRUE(SetWindowText(h, "Новый"));
    EXPECT_EQ(GetWindowTextString(h), "Новый");
    // A one-byte buffer has room for the terminator alone. Starting it as 'x' proves that the null
    // really was written.
    char one[1] = {'x'};
    EXPECT_EQ(GetWindowText(h, one, 1), 0);
    EXPECT_EQ(one[0], '\0');
}

// The EnumProps callback has no parameter for user data, so the names are gathered in a global
// that the test clears before each enumeration.
std::vector<std::string> g_propNames;
BOOL CollectProp(HWND, LPCSTR name, HANDLE) {
    // The name is copied as text, so it must point to a string even for a property that was set by
    // atom.
    g_propNames.push_back(name);
    return TRUE;
}

TEST_F(WindowBasics, PropertiesStoreFindAndRemove) {
    HWND h = CreateWindowEx(0, "TestWnd", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // The properties hold plain pointers; the two addresses serve only as distinct values to
    // recognize.
    int a = 1, b = 2;
    EXPECT_TRUE(SetProp(h, "First", &a));
    EXPECT_TRUE(SetProp(h, "Second", &b));
    EXPECT_EQ(GetProp(h, "first"), &a);  // names compare without case
    // This replaces the value of First instead of adding an entry, which is why the enumeration
    // below finds three names: First, Second and PropAtom.
    EXPECT_TRUE(SetProp(h, "FIRST", &b));
    EXPECT_EQ(GetProp(h, "First"), &b);
    ATOM atom = GlobalAddAtom("PropAtom");
    EXPECT_TRUE(SetProp(h, MAKEINTATOM(atom), &a));
    EXPECT_EQ(GetProp(h, MAKEINTATOM(atom)), &a);
    g_propNames.clear();
    EXPECT_EQ(EnumProps(h, CollectProp), TRUE);
    EXPECT_EQ(g_propNames.size(), 3u);
    EXPECT_EQ(RemoveProp(h, "Second"), &b);
    EXPECT_EQ(GetProp(h, "Second"), nullptr);
    EXPECT_EQ(RemoveProp(h, "Second"), nullptr);
    EXPECT_FALSE(SetProp(h, nullptr, &a));
    // First and PropAtom are still set at this point; they must become unreachable along with the
    // window.
    DestroyWindow(h);
    EXPECT_EQ(GetProp(h, "First"), nullptr);
}

TEST_F(WindowBasics, RegisteredMessagesAreStableAndInTheirRange) {
    UINT a = RegisterWindowMessage("QorvelTestMessage");
    EXPECT_GE(a, 0xC000u);
    // Registered messages lie in 0xC000 to 0xFFFF, clear of the WM_USER and WM_APP numbers that
    // programs assign themselves.
    EXPECT_LE(a, 0xFFFFu);
    EXPECT_EQ(RegisterWindowMessage("qorveltestmessage"), a);
    EXPECT_NE(RegisterWindowMessage("QorvelOtherMessage"), a);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
    EXPECT_EQ(RegisterWindowMessage(nullptr), 0u);
}

TEST_F(WindowBasics, TreeNavigationAndOwnership) {
    HWND a =
        CreateWindowEx(0, "TestWnd", "A", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    // Without WS_CHILD the parent argument names an owner, so b stays a top-level window tied to
    // a.
    HWND b =
        CreateWindowEx(0, "TestWnd", "B", WS_POPUP, 0, 0, 50, 50, a, nullptr, nullptr, nullptr);  // owned
    HWND c1 = CreateWindowEx(0, "TestWnd", "c1", WS_CHILD, 0, 0, 10, 10, a, nullptr, nullptr, nullptr);
    HWND c2 = CreateWindowEx(0, "TestWnd", "c2", WS_CHILD, 0, 0, 10, 10, a, nullptr, nullptr, nullptr);
    HWND g = CreateWindowEx(0, "TestWnd", "g", WS_CHILD, 0, 0, 5, 5, c1, nullptr, nullptr, nullptr);
    EXPECT_EQ(GetParent(c1), a);
    EXPECT_EQ(GetParent(b), a);  // a popup's parent is its owner
    EXPECT_EQ(GetParent(a), nullptr);
    EXPECT_EQ(GetWindow(b, GW_OWNER), a);
    EXPECT_EQ(GetAncestor(g, GA_PARENT), c1);
    EXPECT_EQ(GetAncestor(g, GA_ROOT), a);
    // GA_ROOT climbs parents only, while GA_ROOTOWNER also follows owners, which leads from the
    // popup b to a.
    EXPECT_EQ(GetAncestor(b, GA_ROOTOWNER), a);
    // GetParent gives null for this same window; only GA_PARENT shows that top-level windows hang
    // below the desktop.
    EXPECT_EQ(GetAncestor(a, GA_PARENT), GetDesktopWindow());
    EXPECT_TRUE(IsChild(a, g));
    // An owned window is not a descendant, so b is missing from the child enumeration below too.
    EXPECT_FALSE(IsChild(a, b));
    // Newest child on top.
    EXPECT_EQ(GetWindow(a, GW_CHILD), c2);
    EXPECT_EQ(GetWindow(c2, GW_HWNDNEXT), c1);
    EXPECT_EQ(GetWindow(c1, GW_HWNDPREV), c2);
    EXPECT_EQ(GetWindow(c1, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetWindow(c1, GW_HWNDFIRST), c2);
    EXPECT_EQ(GetWindow(c2, GW_HWNDLAST), c1);
    EXPECT_EQ(GetTopWindow(a), c2);
    EXPECT_EQ(FindWindowEx(a, nullptr, "testwnd", "c1"), c1);
    // The search starts behind c2, and null for class and title matches every window, so the next
    // sibling c1 is found.
    EXPECT_EQ(FindWindowEx(a, c2, nullptr, nullptr), c1);
    EXPECT_EQ(FindWindow(nullptr, "A"), a);
    EXPECT_EQ(FindWindow("TestWnd", "nothing"), nullptr);
    std::vector<HWND> all;
    // The lambda captures nothing so that it can serve as a plain callback; the vector reaches it
    // through the LPARAM.
    EnumChildWindows(
        a,
        [](HWND h, LPARAM lp) {
            reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    // Siblings come from the top down, and g follows its parent c1.
    EXPECT_EQ(all, (std::vector<HWND>{c2, c1, g}));
    // Reparenting moves the subtree; cycles are refused.
    EXPECT_EQ(SetParent(g, c2), c1);
    EXPECT_EQ(GetParent(g), c2);
    // g now sits below c2, so putting c2 into g would close a loop. The refusal returns null
    // instead of the old parent.
    EXPECT_EQ(SetParent(c2, g), nullptr);
    // Destroying the owner destroys the owned window too.
    DestroyWindow(a);
    EXPECT_FALSE(IsWindow(b));
    EXPECT_FALSE(IsWindow(g));
}

TEST_F(WindowBasics, DeadHandlesFailSafely) {
    HWND h = CreateWindowEx(0, "TestWnd", "x", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                            nullptr);
    DestroyWindow(h);
    // The loop covers two kinds of dead handle: one that was valid until its window was destroyed
    // and one that never belonged to a window.
    HWND bogus = reinterpret_cast<HWND>(std::uintptr_t{0x7777777});
    for (HWND dead : {h, bogus}) {
        RECT r{1, 2, 3, 4};
        POINT p{5, 6};
        EXPECT_FALSE(IsWindow(dead));
        EXPECT_EQ(SendMessage(dead, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("y")), 0);
        EXPECT_FALSE(PostMessage(dead, WM_USER, 0, 0));
        EXPECT_FALSE(DestroyWindow(dead));
        EXPECT_FALSE(GetWindowRect(dead, &r));
        EXPECT_FALSE(GetClientRect(dead, &r));
        EXPECT_FALSE(ClientToScreen(dead, &p));
        EXPECT_FALSE(SetWindowPos(dead, nullptr, 0, 0, 5, 5, SWP_NOZORDER));
        EXPECT_FALSE(ShowWindow(dead, SW_SHOW));
        EXPECT_EQ(GetWindowLongPtr(dead, GWL_STYLE), 0);
        EXPECT_EQ(SetWindowLongPtr(dead, GWLP_USERDATA, 1), 0);
        EXPECT_EQ(GetDC(dead), nullptr);
        EXPECT_FALSE(InvalidateRect(dead, nullptr, TRUE));
        EXPECT_EQ(SetTimer(dead, 1, 100, nullptr), 0u);
        EXPECT_EQ(SetFocus(dead), nullptr);
        EXPECT_EQ(GetParent(dead), nullptr);
        EXPECT_FALSE(SetProp(dead, "p", &r));
        EXPECT_EQ(GetWindowText(dead, nullptr, 0), 0);
        // Calling a window procedure directly with a dead handle must also end in 0, because
        // PlainProc then works on a window that does not exist.
        EXPECT_EQ(CallWindowProc(WNDPROC(PlainProc), dead, WM_GETTEXTLENGTH, 0, 0), 0);

        // Painting, regions, scrolling and layering.
        PAINTSTRUCT ps;
        EXPECT_EQ(BeginPaint(dead, &ps), nullptr);
        EXPECT_EQ(GetDCEx(dead, nullptr, DCX_WINDOW | DCX_CACHE), nullptr);
        EXPECT_EQ(GetWindowDC(dead), nullptr);
        EXPECT_FALSE(RedrawWindow(dead, &r, nullptr,
                                  RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_UPDATENOW | RDW_ALLCHILDREN));
        EXPECT_FALSE(GetUpdateRect(dead, &r, TRUE));
        // SetWindowRgn takes over the region only when it succeeds. Here it fails, so the region
        // still belongs to the test and is deleted below.
        HRGN rgn = CreateRectRgn(0, 0, 5, 5);
        EXPECT_EQ(SetWindowRgn(dead, rgn, TRUE), 0);
        EXPECT_EQ(GetWindowRgn(dead, rgn), ERROR);
        EXPECT_EQ(ScrollWindowEx(dead, 1, 1, nullptr, nullptr, rgn, &r, SW_INVALIDATE | SW_SCROLLCHILDREN),
                  ERROR);
        DeleteObject(rgn);
        EXPECT_FALSE(SetLayeredWindowAttributes(dead, 0, 128, LWA_ALPHA));
        SIZE size{5, 5};
        EXPECT_FALSE(
            UpdateLayeredWindow(dead, nullptr, nullptr, &size, nullptr, nullptr, 0, nullptr, ULW_ALPHA));
        SCROLLINFO si;
        si.fMask = SIF_ALL;
        EXPECT_FALSE(GetScrollInfo(dead, SB_VERT, &si));
        EXPECT_EQ(SetScrollInfo(dead, SB_VERT, &si, TRUE), 0);
        SCROLLBARINFO sbi;
        EXPECT_FALSE(GetScrollBarInfo(dead, OBJID_VSCROLL, &sbi));
        // Tree, input and timers.
        EXPECT_EQ(SetParent(dead, nullptr), nullptr);
        EXPECT_EQ(GetWindow(dead, GW_HWNDNEXT), nullptr);
        EXPECT_EQ(SetCapture(dead), nullptr);
        // The refused SetCapture must not have left the dead handle recorded as the capture
        // window.
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(SetActiveWindow(dead), nullptr);
        EXPECT_FALSE(EnableWindow(dead, FALSE));
        EXPECT_FALSE(IsWindowVisible(dead));
        EXPECT_FALSE(CreateCaret(dead, nullptr, 2, 10));
        EXPECT_FALSE(KillTimer(dead, 1));
        EXPECT_EQ(GetProp(dead, "p"), nullptr);
        EXPECT_EQ(RemoveProp(dead, "p"), nullptr);
        TRACKMOUSEEVENT tme;
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = dead;
        EXPECT_FALSE(TrackMouseEvent(&tme));
        HDWP dwp = BeginDeferWindowPos(1);
        // On failure DeferWindowPos returns null in place of the position list, and a caller must
        // then not go on to EndDeferWindowPos.
        EXPECT_EQ(DeferWindowPos(dwp, dead, nullptr, 0, 0, 5, 5, SWP_NOZORDER), nullptr);
        MSG msg;
        EXPECT_FALSE(PeekMessage(&msg, dead, 0, 0, PM_REMOVE));
    }
}

}  // namespace

namespace {

// The message at which SelfDestructProc destroys its window. It is a global because a window
// procedure cannot see the test's locals.
UINT g_destroyAt = 0;
LRESULT SelfDestructProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == g_destroyAt) {
        // Disarmed before the call, because DestroyWindow sends more messages to this same
        // procedure, and one with the armed number would start a second destruction from inside
        // the first.
        g_destroyAt = 0;
        DestroyWindow(h);
        // The window is gone, so the message must not continue to DefWindowProc. A hit test still
        // answers with a client-area code; the others get 0.
        return m == WM_NCHITTEST ? HTCLIENT : 0;
    }
    return DefWindowProc(h, m, w, l);
}

// A window that destroys itself in the middle of any of these messages leaves the platform in a
// sound state (the sanitizer build checks that nothing touches freed memory).
TEST_F(WindowBasics, DestroyingAWindowInsideItsOwnMessagesIsSafe) {
    // CS_DBLCLKS is needed for the WM_LBUTTONDBLCLK case: without it the second click would arrive
    // as another WM_LBUTTONDOWN.
    RegisterTestClass("SelfDestruct", SelfDestructProc, CS_DBLCLKS);
    const UINT messages[] = {WM_GETMINMAXINFO,
                             WM_NCCALCSIZE,
                             WM_CREATE,
                             WM_SIZE,
                             WM_MOVE,
                             WM_SHOWWINDOW,
                             WM_WINDOWPOSCHANGING,
                             WM_WINDOWPOSCHANGED,
                             WM_NCACTIVATE,
                             WM_ACTIVATE,
                             WM_SETFOCUS,
                             WM_KILLFOCUS,
                             WM_NCPAINT,
                             WM_ERASEBKGND,
                             WM_PAINT,
                             WM_NCHITTEST,
                             WM_SETCURSOR,
                             WM_MOUSEMOVE,
                             WM_LBUTTONDOWN,
                             WM_LBUTTONUP,
                             WM_LBUTTONDBLCLK,
                             WM_STYLECHANGING,
                             WM_SETTEXT,
                             WM_TIMER,
                             WM_CAPTURECHANGED,
                             WM_KEYDOWN,
                             WM_CHAR,
                             WM_ENABLE,
                             WM_CANCELMODE,
                             WM_SYSCOMMAND};
    // With the test clock the timer case does not depend on real time; it fires when the clock is
    // advanced at the end of each round.
    qorvel::test::TestClock clock;
    for (UINT msg : messages) {
        // Armed before h exists, because several of the listed messages are sent while it is being
        // created.
        g_destroyAt = msg;
        HWND other = CreateWindowEx(0, "TestWnd", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 0, 100, 100,
                                    nullptr, nullptr, nullptr, nullptr);
        HWND h = CreateWindowEx(0, "SelfDestruct", "x", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150,
                                nullptr, nullptr, nullptr, nullptr);
        // When h died during creation its handle may be null, and then there is no parent for a
        // child. In later cases h may die at any step, and the calls that follow run on a dead
        // handle.
        HWND kid = h ? CreateWindowEx(0, "TestWnd", "", WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, h, nullptr,
                                      nullptr, nullptr)
                     : nullptr;
        SetTimer(h, 1, 10, nullptr);
        SetCapture(h);
        // Moving the capture from h to another window is what sends WM_CAPTURECHANGED to h.
        SetCapture(other);
        ReleaseCapture();
        SetActiveWindow(other);
        // Focus goes to h, then away from it, so that both WM_SETFOCUS and WM_KILLFOCUS reach it.
        SetFocus(h);
        SetFocus(kid);
        SetFocus(other);
        // WS_CLIPCHILDREN is added so that the style really differs from the one used at creation.
        SetWindowLong(h, GWL_STYLE, static_cast<LONG>(WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN));
        SetWindowText(h, "y");
        ShowWindow(h, SW_MAXIMIZE);
        ShowWindow(h, SW_RESTORE);
        MoveWindow(h, 10, 10, 220, 160, TRUE);
        InvalidateRect(h, nullptr, TRUE);
        // UpdateWindow delivers the paint at once instead of leaving it for a message loop, which
        // this test does not run itself.
        UpdateWindow(h);
        // The child covers 5 to 25 in both directions, so the point (50, 50) lies on h itself and
        // the mouse messages go to h.
        POINT p = qorvel::test::ClientPoint(h, 50, 50);
        qorvel::test::MoveMouse(p);
        qorvel::test::Click(p);
        // A second click at the same point, with no clock advance in between, forms the double
        // click.
        qorvel::test::Click(p);
        // Key messages go to the focused window, and focus was last given to other.
        SetFocus(h);
        qorvel::test::PressKey('A');
        EnableWindow(h, FALSE);
        EnableWindow(h, TRUE);
        SendMessage(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        // The timer was set to 10 ms, so an advance of 20 is enough to make it due.
        clock.Advance(20);
        // This also checks the script above: if no step delivered the message, h would still be
        // alive and the case would fail under that message's name. A message added to the table
        // therefore needs a step that causes it.
        EXPECT_FALSE(IsWindow(h)) << qorvel::test::MessageName(msg);
        EXPECT_FALSE(IsWindow(kid)) << qorvel::test::MessageName(msg);
        EXPECT_TRUE(IsWindow(other));
        DestroyWindow(other);
        DestroyWindow(h);  // a failed case must not leak into the next one
        // Clears a message that never arrived, so that it cannot fire in a later test.
        g_destroyAt = 0;
    }
}

}  // namespace

namespace {

TEST_F(WindowBasics, Utf16TextViewsAndAnimateWindow) {
    HWND h = CreateWindowEx(0, "TestWnd", "Ж😀", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(GetWindowTextLengthW(h), 3);  // one unit plus a surrogate pair
    WCHAR buf[8];
    EXPECT_EQ(GetWindowTextW(h, buf, 8), 3);
    EXPECT_EQ(buf[0], u'Ж');
    // The emoji is U+1F600. Less 0x10000 that is 0xF600: its upper ten bits, 0x3D, give 0xD83D,
    // and its lower ten, 0x200, give 0xDE00.
    EXPECT_EQ(buf[1], 0xD83D);
    EXPECT_EQ(buf[2], 0xDE00);
    // Three units leave room for two and a terminator. The first letter takes one, and the pair
    // needs two, so only one unit is copied.
    EXPECT_EQ(GetWindowTextW(h, buf, 3), 1);  // the pair is not split
    // This slot held the first half of the pair after the previous call, so the zero shows that
    // the terminator was written over it.
    EXPECT_EQ(buf[1], 0);
    EXPECT_TRUE(AnimateWindow(h, 200, AW_BLEND));
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_FALSE(AnimateWindow(h, 200, AW_BLEND));  // already shown
    // Hiding succeeds because the window is visible now; the call above failed because showing it
    // would have changed nothing.
    EXPECT_TRUE(AnimateWindow(h, 200, AW_BLEND | AW_HIDE));
    EXPECT_FALSE(IsWindowVisible(h));
    // Programs may look the function up by name at run time, so it has to be found that way as
    // well as by a direct call.
    EXPECT_NE(GetProcAddress(LoadLibraryA("user32"), "AnimateWindow"), nullptr);
}

}  // namespace
