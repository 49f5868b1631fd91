// RedrawWindow flag by flag, owned windows following their owner's minimize and restore, icons
// and extended styles that only SetWindowPos may change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/win_support.h"

using namespace win;
using qorvel::test::MessageName;
using qorvel::test::MessageSpy;
using qorvel::test::PlainProc;
namespace t = qorvel::test;

namespace {

// Refuses to be hidden by its owner's minimize.
LRESULT StubbornProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // Only the owner's minimize is swallowed. WM_SHOWWINDOW with another lParam still reaches
    // DefWindowProc, so a direct ShowWindow on such a window works as usual.
    if (m == WM_SHOWWINDOW && l == SW_PARENTCLOSING) return 0;
    return DefWindowProc(h, m, w, l);
}

class Redraw : public t::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The brush has to exist before RedrawWnd is registered, since the class takes it as its
        // background.
        brush = CreateSolidBrush(RGB(0, 128, 0));
        RegisterTestClass("RedrawWnd", PlainProc, 0, brush);
        RegisterTestClass("StubbornWnd", StubbornProc);
    }
    void TearDown() override {
        // The base teardown comes first and the brush is deleted last, because RedrawWnd was
        // registered with it.
        WindowTest::TearDown();
        DeleteObject(brush);
    }

    // "top:WM_PAINT" style names of the painting messages in the spy's log.
    std::vector<std::string> Painting(const MessageSpy& spy, HWND top, HWND kid) const {
        // Keeps the log's order, so callers compare both which messages came and in what sequence.
        std::vector<std::string> out;
        for (const auto& m : spy.Log()) {
            if (m.message != WM_PAINT && m.message != WM_ERASEBKGND && m.message != WM_NCPAINT) continue;
            // A message from a window other than the two given is kept with a "?:" prefix, so it
            // breaks the comparison instead of going unnoticed.
            out.push_back(std::string(m.hwnd == top   ? "top:"
                                      : m.hwnd == kid ? "kid:"
                                                      : "?:") +
                          MessageName(m.message));
        }
        return out;
    }
    HBRUSH brush = nullptr;
};

// One row of the table below. The two expected lists split the messages by moment: sent inside
// RedrawWindow, or left for the message loop. An empty list is checked as well and means that no
// painting message may come at that moment.
struct RedrawCase {
    const char* name;
    DWORD topStyle;                       // extra styles of the parent
    std::vector<UINT> calls;              // RedrawWindow flags on the parent, in turn
    std::vector<std::string> duringCall;  // painting messages before RedrawWindow returns
    std::vector<std::string> afterPump;   // painting messages the loop delivers afterwards
};

TEST_F(Redraw, EveryFlagAffectsTheWindowsAndTheMomentItNames) {
    // Within a window WM_PAINT is listed before WM_NCPAINT and WM_ERASEBKGND, because those two
    // are sent while the paint is being handled; with RDW_ERASENOW they come ahead of it, during
    // the call. The parent gets WM_NCPAINT only in rows with RDW_FRAME, while an invalidated child
    // gets it without that flag: RDW_INVALIDATE | RDW_ALLCHILDREN gives top:WM_PAINT, then
    // kid:WM_PAINT and kid:WM_NCPAINT.
    const RedrawCase cases[] = {
        {"invalidate reaches children of a non-clipping parent",
         0,
         {RDW_INVALIDATE | RDW_ERASE},
         {},
         {"top:WM_PAINT", "top:WM_ERASEBKGND", "kid:WM_PAINT", "kid:WM_NCPAINT", "kid:WM_ERASEBKGND"}},
        {"a clipping parent keeps its children out",
         WS_CLIPCHILDREN,
         {RDW_INVALIDATE | RDW_ERASE},
         {},
         {"top:WM_PAINT", "top:WM_ERASEBKGND"}},
        {"all children overrides the clipping parent",
         WS_CLIPCHILDREN,
         {RDW_INVALIDATE | RDW_ALLCHILDREN},
         {},
         {"top:WM_PAINT", "kid:WM_PAINT", "kid:WM_NCPAINT"}},
        {"no children keeps them out of the update and of the paint",
         0,
         {RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN | RDW_UPDATENOW},
         {"top:WM_PAINT", "top:WM_ERASEBKGND"},
         {}},
        {"update now paints the children too",
         WS_CLIPCHILDREN,
         {RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW},
         {"top:WM_PAINT", "top:WM_ERASEBKGND", "kid:WM_PAINT", "kid:WM_NCPAINT", "kid:WM_ERASEBKGND"},
         {}},
        {"erase now erases at once and paints later",
         WS_CLIPCHILDREN,
         {RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ERASENOW},
         {"top:WM_NCPAINT", "top:WM_ERASEBKGND"},
         {"top:WM_PAINT"}},
        {"no erase leaves the background alone",
         WS_CLIPCHILDREN,
         {RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW},
         {"top:WM_PAINT"},
         {}},
        {"frame asks for the non-client paint",
         WS_CLIPCHILDREN,
         {RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW},
         {"top:WM_PAINT", "top:WM_NCPAINT"},
         {}},
        {"no frame on validate drops a pending non-client paint",
         WS_CLIPCHILDREN,
         {RDW_INVALIDATE | RDW_FRAME, RDW_VALIDATE | RDW_NOFRAME | RDW_NOCHILDREN},
         {},
         {}},
        {"internal paint alone asks for a paint without an update area",
         WS_CLIPCHILDREN,
         {RDW_INTERNALPAINT},
         {},
         {"top:WM_PAINT"}},
        {"internal paint survives validating the area",
         WS_CLIPCHILDREN,
         {RDW_INVALIDATE | RDW_INTERNALPAINT, RDW_VALIDATE},
         {},
         {"top:WM_PAINT"}},
        {"no internal paint drops it", WS_CLIPCHILDREN, {RDW_INTERNALPAINT, RDW_NOINTERNALPAINT}, {}, {}},
        {"no internal paint with an invalidation keeps the real paint",
         WS_CLIPCHILDREN,
         {RDW_INTERNALPAINT, RDW_INVALIDATE | RDW_NOERASE | RDW_NOINTERNALPAINT},
         {},
         {"top:WM_PAINT"}},
        {"validate of the parent leaves the children's update",
         0,
         {RDW_INVALIDATE | RDW_ALLCHILDREN, RDW_VALIDATE | RDW_NOCHILDREN},
         {},
         {"kid:WM_PAINT", "kid:WM_NCPAINT"}},
        {"validate with all children clears the areas; only the top's frame is dropped",
         0,
         {RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN, RDW_VALIDATE | RDW_ALLCHILDREN | RDW_NOFRAME},
         {},
         {"kid:WM_PAINT", "kid:WM_NCPAINT"}},
    };
    // Each case gets a new pair of windows, so no pending update or frame paint carries over from
    // the row before.
    for (const RedrawCase& c : cases) {
        // WS_BORDER gives both windows a non-client area, which the WM_NCPAINT expectations are
        // about.
        HWND top = CreateWindowEx(0, "RedrawWnd", "", WS_POPUP | WS_BORDER | WS_VISIBLE | c.topStyle, 20, 20,
                                  200, 150, nullptr, nullptr, nullptr, nullptr);
        HWND kid = CreateWindowEx(0, "RedrawWnd", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 60, 40, top,
                                  nullptr, nullptr, nullptr);
        // Drains the paints caused by creating visible windows. Without this they would merge with
        // the update under test and show up in the lists.
        t::Pump();
        MessageSpy spy;
        spy.Watch(top);
        spy.Watch(kid);
        // The calls follow each other without pumping, so a second one acts on what the first left
        // pending. For example, RDW_INTERNALPAINT followed by RDW_NOINTERNALPAINT leaves nothing
        // to paint.
        for (UINT flags : c.calls) EXPECT_TRUE(RedrawWindow(top, nullptr, nullptr, flags)) << c.name;
        // Checked before the loop runs, so only messages sent synchronously by RedrawWindow can be
        // in the log.
        EXPECT_EQ(Painting(spy, top, kid), c.duringCall) << c.name;
        // Without clearing, messages already matched against duringCall would be counted again in
        // afterPump.
        spy.Clear();
        t::Pump();
        EXPECT_EQ(Painting(spy, top, kid), c.afterPump) << c.name;
        // Destroying the parent destroys the child with it.
        DestroyWindow(top);
    }
}

TEST_F(Redraw, HiddenAndDeadWindowsAskForNoPaint) {
    // Created without WS_VISIBLE, which is the condition under test.
    HWND top = CreateWindowEx(0, "RedrawWnd", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    t::Pump();
    MessageSpy spy;
    spy.Watch(top);
    // RDW_UPDATENOW would paint during the call and the other flags from the loop. The log is not
    // cleared in between, so the single count below covers both moments.
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_UPDATENOW);
    t::Pump();
    EXPECT_EQ(spy.Count(top, WM_PAINT), 0);
    DestroyWindow(top);
    // The handle is stale by now; the call must report failure and not act on it.
    EXPECT_FALSE(RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_UPDATENOW));
}

// ---- Owned windows and the owner's minimize --------------------------------------------------------------

class OwnedWindows : public t::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        RegisterTestClass("OwnerWnd", PlainProc);
        RegisterTestClass("StubbornWnd", StubbornProc);
        // For a WS_POPUP window the parent argument names the owner. The three popups are
        // therefore top-level windows that follow this one, not children clipped to it.
        owner = CreateWindowEx(0, "OwnerWnd", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200,
                               nullptr, nullptr, nullptr, nullptr);
        popup = CreateWindowEx(0, "OwnerWnd", "", WS_POPUP | WS_VISIBLE, 70, 70, 80, 60, owner, nullptr,
                               nullptr, nullptr);
        stubborn = CreateWindowEx(0, "StubbornWnd", "", WS_POPUP | WS_VISIBLE, 90, 90, 80, 60, owner, nullptr,
                                  nullptr, nullptr);
        // Left out of WS_VISIBLE on purpose: the owner's minimize finds nothing to hide here, so
        // its restore must have nothing to bring back.
        hiddenBefore =
            CreateWindowEx(0, "OwnerWnd", "", WS_POPUP, 110, 110, 80, 60, owner, nullptr, nullptr, nullptr);
        t::Pump();
    }
    // Packs both parameters of WM_SHOWWINDOW into one signed number: lParam as it is when showing,
    // negated when hiding. A plain ShowWindow call sends lParam 0, which is recorded as 0 either
    // way but still makes the list non-empty.
    std::vector<LPARAM> ShowReasons(const MessageSpy& spy, HWND h) const {
        std::vector<LPARAM> out;
        for (const auto& m : spy.Log())
            if (m.hwnd == h && m.message == WM_SHOWWINDOW) out.push_back(m.wParam ? m.lParam : -m.lParam);
        return out;
    }
    HWND owner = nullptr, popup = nullptr, stubborn = nullptr, hiddenBefore = nullptr;
};

TEST_F(OwnedWindows, MinimizingTheOwnerHidesThemAndRestoringBringsThemBack) {
    MessageSpy spy;
    for (HWND h : {popup, stubborn, hiddenBefore}) spy.Watch(h);

    ShowWindow(owner, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(owner));
    // Closing is told as wParam FALSE, lParam SW_PARENTCLOSING (recorded here as its negative).
    EXPECT_EQ(ShowReasons(spy, popup), std::vector<LPARAM>{-SW_PARENTCLOSING});
    EXPECT_FALSE(IsWindowVisible(popup));
    // The stubborn window is asked in the same way as the other. Hiding is left to the default
    // handling of the message, so a procedure that does not pass it on stays visible.
    EXPECT_EQ(ShowReasons(spy, stubborn), std::vector<LPARAM>{-SW_PARENTCLOSING});
    EXPECT_TRUE(IsWindowVisible(stubborn)) << "a procedure that swallows the message keeps its window";
    EXPECT_TRUE(ShowReasons(spy, hiddenBefore).empty());

    // The lists are compared whole, so the closing entries must go before the restore is checked.
    spy.Clear();
    ShowWindow(owner, SW_RESTORE);
    EXPECT_FALSE(IsIconic(owner));
    EXPECT_EQ(ShowReasons(spy, popup), std::vector<LPARAM>{SW_PARENTOPENING});
    EXPECT_TRUE(IsWindowVisible(popup));
    EXPECT_TRUE(ShowReasons(spy, stubborn).empty()) << "it was never hidden";
    EXPECT_TRUE(ShowReasons(spy, hiddenBefore).empty());
    EXPECT_FALSE(IsWindowVisible(hiddenBefore)) << "a window hidden by the program stays hidden";
}

TEST_F(OwnedWindows, AWindowShownWhileItsOwnerIsMinimizedIsNotShownAgain) {
    ShowWindow(owner, SW_MINIMIZE);
    // The rest of the test means something only if the minimize really hid the popup.
    ASSERT_FALSE(IsWindowVisible(popup));
    ShowWindow(popup, SW_SHOWNA);
    // The popup is hidden again, just as the minimize had left it, but the show in between has
    // ended the owner's claim on it. Visibility alone cannot tell the two states apart; only the
    // restore below does.
    ShowWindow(popup, SW_HIDE);  // the program's own choice now
    // Watching starts here so that the two direct ShowWindow calls are not in the log.
    MessageSpy spy;
    spy.Watch(popup);
    ShowWindow(owner, SW_RESTORE);
    EXPECT_TRUE(ShowReasons(spy, popup).empty());
    EXPECT_FALSE(IsWindowVisible(popup));
}

TEST_F(OwnedWindows, MaximizingAMinimizedOwnerAlsoBringsThemBack) {
    ShowWindow(owner, SW_MINIMIZE);
    // Leaves the minimized state without passing through SW_RESTORE, so bringing the popups back
    // must not depend on that one command.
    ShowWindow(owner, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(owner));
    EXPECT_TRUE(IsWindowVisible(popup));
}

// ---- Icons and extended styles ----------------------------------------------------------------------------

TEST_F(Redraw, SmallIconFallsBackToTheClassThenTheBigIcon) {
    // Made-up but distinct handle values: they are only stored, returned and compared, so each
    // result shows which source it came from.
    HICON classSmall = reinterpret_cast<HICON>(std::intptr_t{0x5101});
    HICON big = reinterpret_cast<HICON>(std::intptr_t{0x5102});
    HICON small = reinterpret_cast<HICON>(std::intptr_t{0x5103});
    WNDCLASSEX wc;
    wc.lpszClassName = "IconWnd";
    wc.lpfnWndProc = MakeWndProc(PlainProc);
    wc.hIconSm = classSmall;
    // Registering a name that is already taken fails, so a leftover class is removed first. The
    // result is ignored because there may be none.
    UnregisterClass("IconWnd", nullptr);
    ASSERT_TRUE(RegisterClassEx(&wc));
    HWND plain =
        CreateWindowEx(0, "RedrawWnd", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND withClass =
        CreateWindowEx(0, "IconWnd", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);

    // This window has no small icon, no class icon and no big icon yet, so the fallback ends in
    // null.
    EXPECT_EQ(SendMessage(plain, WM_GETICON, ICON_SMALL2, 0), 0);
    SendMessage(plain, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    EXPECT_EQ(SendMessage(plain, WM_GETICON, ICON_SMALL2, 0), reinterpret_cast<LRESULT>(big));
    EXPECT_EQ(SendMessage(plain, WM_GETICON, ICON_SMALL, 0), 0)
        << "ICON_SMALL asks for the window's own only";
    EXPECT_EQ(SendMessage(withClass, WM_GETICON, ICON_SMALL2, 0), reinterpret_cast<LRESULT>(classSmall));
    // The window's own small icon takes precedence over the one from its class.
    SendMessage(withClass, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    EXPECT_EQ(SendMessage(withClass, WM_GETICON, ICON_SMALL2, 0), reinterpret_cast<LRESULT>(small));
    // A class cannot be unregistered while one of its windows exists, so the window goes first.
    DestroyWindow(withClass);
    UnregisterClass("IconWnd", nullptr);
}

TEST_F(Redraw, TopmostIsOnlyAPlaceInTheZOrder) {
    HWND a = CreateWindowEx(0, "RedrawWnd", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                            nullptr, nullptr);
    HWND b = CreateWindowEx(0, "RedrawWnd", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                            nullptr, nullptr);
    // The newest window starts on top, which is the order the later checks build on.
    ASSERT_EQ(GetTopWindow(nullptr), b);
    SetWindowLongPtr(a, GWL_EXSTYLE, GetWindowLongPtr(a, GWL_EXSTYLE) | WS_EX_TOPMOST);
    EXPECT_FALSE(GetWindowLongPtr(a, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // Position, size and activation are switched off in these calls, so the zeros are ignored and
    // only the place in the z-order can change.
    SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetTopWindow(nullptr), b);

    // Unlike the style write above, this really moves the window into the topmost group, and the
    // style bit follows from that.
    SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_TRUE(GetWindowLongPtr(a, GWL_EXSTYLE) & WS_EX_TOPMOST);
    SetWindowLongPtr(a, GWL_EXSTYLE, GetWindowLongPtr(a, GWL_EXSTYLE) & ~WS_EX_TOPMOST);
    EXPECT_TRUE(GetWindowLongPtr(a, GWL_EXSTYLE) & WS_EX_TOPMOST) << "clearing the bit does not move it";
    // HWND_TOP lifts b only to the top of the windows that are not topmost, so a stays first even
    // after the attempt to clear its bit.
    SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetTopWindow(nullptr), a) << "a plain window cannot rise above a topmost one";
}

}  // namespace
