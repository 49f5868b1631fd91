// The platform's reset between test cases: whatever one case leaves behind, the next starts clean.
#include "platform/win/reset.h"

#include <gtest/gtest.h>

#include "platform/gdi/surface_dc.h"
#include "platform/gdi/system_table.h"
#include "platform/sys/optional_entries.h"
#include "platform/win/winuser.h"
#include "tests/support/win_support.h"

using namespace win;
using qorvel::test::PlainProc;

namespace {

// Zeroed again after the reset, since a window made or destroyed while the hook is set can raise
// it.
int g_resetHookCalls = 0;
LRESULT CountingHook(int code, WPARAM wp, LPARAM lp) {
    ++g_resetHookCalls;
    return CallNextHookEx(nullptr, code, wp, lp);
}
TEST(PlatformReset, LeavesNothingOfTheLastCaseBehind) {
    WNDCLASSEX wc;
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "ResetWnd";
    // A registration left from before would make RegisterClassEx fail, so it is taken away first.
    // The result is ignored because there may be none.
    UnregisterClass("ResetWnd", nullptr);
    ASSERT_TRUE(RegisterClassEx(&wc));
    HWND top = CreateWindowEx(0, "ResetWnd", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    SetCapture(top);
    SetTimer(nullptr, 0, 10, nullptr);
    PostMessage(top, WM_USER, 0, 0);
    PostThreadMessage(GetCurrentThreadId(), WM_USER + 1, 0, 0);
    PostQuitMessage(3);
    HHOOK hook = SetWindowsHookEx(WH_CBT, CountingHook, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    // Flipping all 24 colour bits gives a value sure to differ from the saved one, so the later
    // comparison can't pass by chance.
    SetSysColorValue(COLOR_WINDOW, window ^ 0xFFFFFF);
    SetScreenSize(800, 600);
    BYTE keys[256] = {};
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    optional::Remove("user32.dll", "SetLayeredWindowAttributes");

    ResetPlatformState();

    EXPECT_FALSE(IsWindow(top));
    EXPECT_EQ(GetCapture(), nullptr);
    MSG m;
    // With no window and no message filter, this one call would find a window message, a thread
    // message, a timer message or the quit request.
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
        << "a message or the quit request was kept: " << m.message;
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), window);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
    EXPECT_NE(GetProcAddress(GetModuleHandleA("user32.dll"), "SetLayeredWindowAttributes"), nullptr);
    // Making a window calls a WH_CBT hook, so one still in place would move this count off zero at
    // the creation below.
    g_resetHookCalls = 0;
    HWND again =
        CreateWindowEx(0, "ResetWnd", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(again, nullptr) << "the class stays registered";
    EXPECT_EQ(g_resetHookCalls, 0) << "the hook was dropped";
    ResetPlatformState();
}

}  // namespace
