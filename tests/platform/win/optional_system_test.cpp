// Optional system entries the library looks up: the desktop-composition stand-in (off by default,
// recording what windows are given), version facts from one record, and the entries that are
// deliberately absent so that callers take their own paths.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/sys/optional_entries.h"
#include "platform/sys/system_info.h"
#include "platform/win/dwm.h"
#include "tests/support/win_support.h"

namespace qorvel::test {
namespace {

using namespace win;

// Looks an entry up by name at run time and casts it to the wanted function type. The cast is
// unchecked, so `Fn` has to match the real signature; an absent entry comes back as null and must
// be tested before it is called.
template <typename Fn>
Fn Entry(const char* module, const char* name) {
    return reinterpret_cast<Fn>(GetProcAddress(LoadLibraryA(module), name));
}

// The composition switch, its records and the removed entries are shared state outside any one
// window, so they are reset around each test.
class OptionalSystem : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        RegisterTestClass("DwmWnd", PlainProc);
        composition::ClearRecords();
    }
    void TearDown() override {
        composition::SetEnabled(false);
        composition::ClearRecords();
        // Brings back entries that a test removed; otherwise a later lookup in the same process
        // would still miss them.
        optional::RestoreAll();
        WindowTest::TearDown();
    }
};

TEST_F(OptionalSystem, CompositionIsOffUntilSwitchedOnAndThenRecordsWhatWindowsGet) {
    HWND h = CreateWindowEx(0, "DwmWnd", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                            nullptr, nullptr, nullptr);
    // The module name is spelled in three ways in these lookups, so they also show that case and a
    // missing extension make no difference.
    auto isEnabled = Entry<HRESULT (*)(BOOL*)>("DWMAPI.DLL", "DwmIsCompositionEnabled");
    auto setAttribute =
        Entry<HRESULT (*)(HWND, DWORD, const void*, DWORD)>("dwmapi", "DwmSetWindowAttribute");
    auto setThumbnail = Entry<HRESULT (*)(HWND, HBITMAP, DWORD)>("dwmapi.dll", "DwmSetIconicThumbnail");
    auto setPreview =
        Entry<HRESULT (*)(HWND, HBITMAP, POINT*, DWORD)>("dwmapi.dll", "DwmSetIconicLivePreviewBitmap");
    auto invalidate = Entry<HRESULT (*)(HWND)>("dwmapi.dll", "DwmInvalidateIconicBitmaps");
    ASSERT_TRUE(isEnabled && setAttribute && setThumbnail && setPreview && invalidate);

    // Starts as TRUE so that the FALSE below can only come from the call itself.
    BOOL on = TRUE;
    EXPECT_EQ(isEnabled(&on), S_OK);
    EXPECT_FALSE(on) << "off by default";
    const BOOL disable = TRUE;
    // While composition is off the entry still exists but refuses with its own error code, so a
    // caller has to check the result as well as the lookup.
    EXPECT_EQ(setAttribute(h, DWMWA_TRANSITIONS_FORCEDISABLED, &disable, sizeof disable),
              DWM_E_COMPOSITIONDISABLED);

    MessageSpy spy;
    // Watching starts before the switch, because the change is announced to windows at that
    // moment.
    spy.Watch(h);
    composition::SetEnabled(true);
    EXPECT_EQ(spy.Count(h, WM_DWMCOMPOSITIONCHANGED), 1);
    EXPECT_EQ(isEnabled(&on), S_OK);
    EXPECT_TRUE(on);

    EXPECT_EQ(setAttribute(h, DWMWA_TRANSITIONS_FORCEDISABLED, &disable, sizeof disable), S_OK);
    // With composition on, bad arguments are told apart from the disabled state: a null value
    // here, and below a handle that is no window.
    EXPECT_EQ(setAttribute(h, DWMWA_HAS_ICONIC_BITMAP, nullptr, 4), E_INVALIDARG);
    EXPECT_EQ(
        setAttribute(reinterpret_cast<HWND>(std::uintptr_t{0x7777}), DWMWA_HAS_ICONIC_BITMAP, &disable, 4),
        E_INVALIDARG);

    // A 30 x 20 bitmap of one colour: the record holds its size and its pixels.
    HDC screen = GetDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 30, 20);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT all{0, 0, 30, 20};
    HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
    FillRect(mem, &all, brush);
    // The bitmap is taken out of the memory DC before it is handed over, since a bitmap still
    // selected into a DC cannot be relied on for reading its pixels elsewhere.
    SelectObject(mem, old);
    EXPECT_EQ(setThumbnail(h, bmp, 0), S_OK);
    POINT offset{4, 5};
    EXPECT_EQ(setPreview(h, bmp, &offset, DWM_SIT_DISPLAYFRAME), S_OK);
    EXPECT_EQ(setThumbnail(h, nullptr, 0), E_INVALIDARG);
    EXPECT_EQ(invalidate(h), S_OK);

    composition::WindowRecord r = composition::Record(h);
    // Must stop the test on failure: the indexing below would create an empty entry for a missing
    // key, and the copy would then read from an empty buffer.
    ASSERT_EQ(r.attributes.count(DWMWA_TRANSITIONS_FORCEDISABLED), 1u);
    BOOL stored = FALSE;
    // The value is kept as raw bytes, so it is copied into a BOOL instead of being read through a
    // cast pointer.
    std::memcpy(&stored, r.attributes[DWMWA_TRANSITIONS_FORCEDISABLED].data(), sizeof stored);
    EXPECT_TRUE(stored);
    // Two calls were made, but the one with a null bitmap was refused and left no trace in the
    // count.
    EXPECT_EQ(r.thumbnails, 1);
    EXPECT_EQ(r.thumbnail.width, 30);
    EXPECT_EQ(r.thumbnail.height, 20);
    ASSERT_EQ(r.thumbnail.pixels.size(), 600u);
    // 30 x 20 gives 600 pixels, so 599 is the last one. The mask drops the top byte. RGB(10, 20,
    // 30) has red in the lowest byte, 0x1E140A as a number, while the recorded pixel has red in
    // the highest of the three.
    EXPECT_EQ(r.thumbnail.pixels[599] & 0xFFFFFFu, 0x0A141Eu) << "blue 30, green 20, red 10 as 0xRRGGBB";
    EXPECT_EQ(r.previews, 1);
    EXPECT_EQ(r.livePreview.offset, (POINT{4, 5}));
    EXPECT_EQ(r.livePreview.flags, DWM_SIT_DISPLAYFRAME);
    EXPECT_EQ(r.invalidations, 1);

    // A test takes the entry away: callers find no composition at all.
    optional::Remove("dwmapi.dll", "DwmIsCompositionEnabled");
    EXPECT_EQ(GetProcAddress(LoadLibraryA("dwmapi.dll"), "DwmIsCompositionEnabled"), nullptr);
    DeleteObject(brush);
    DeleteDC(mem);
    DeleteObject(bmp);
    ReleaseDC(nullptr, screen);
}

TEST_F(OptionalSystem, VersionFactsComeFromOneRecord) {
    OSVERSIONINFO vi;
    ASSERT_TRUE(GetVersionExA(&vi));
    EXPECT_EQ(vi.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_GE(vi.dwMajorVersion, 6u);
    OSVERSIONINFO small;
    // Twenty bytes hold the five numeric fields but leave no room for the service pack text.
    small.dwOSVersionInfoSize = 20;
    EXPECT_FALSE(GetVersionExA(&small)) << "a record too small for the answer";

    auto isWow64 = Entry<BOOL (*)(HANDLE, BOOL*)>("KERNEL32.DLL", "IsWow64Process");
    ASSERT_TRUE(isWow64);
    BOOL wow = TRUE;
    EXPECT_TRUE(isWow64(GetCurrentProcess(), &wow));
    EXPECT_FALSE(wow);

    SystemFacts facts;
    facts.majorVersion = 5;
    facts.minorVersion = 1;
    facts.servicePack = "Service Pack 3";
    facts.wow64 = true;
    facts.systemDirectory = "/opt/system";
    {
        // The replaced facts hold until the closing brace, and the checks after it show that the
        // old ones are back. `isWow64` was looked up before the change and still answers from the
        // new facts, so callers may keep the pointer.
        ScopedSystemFacts scoped(facts);
        ASSERT_TRUE(GetVersionExA(&vi));
        EXPECT_EQ(vi.dwMajorVersion, 5u);
        EXPECT_STREQ(vi.szCSDVersion, "Service Pack 3");
        EXPECT_TRUE(isWow64(GetCurrentProcess(), &wow));
        EXPECT_TRUE(wow);
        char buf[32];
        // On success the result is the length without the terminator: "/opt/system" has 11
        // characters.
        EXPECT_EQ(GetSystemDirectoryA(buf, sizeof buf), 11u);
        EXPECT_STREQ(buf, "/opt/system");
        char tiny[4] = "xyz";
        // If the buffer is too small the result includes the terminator, 11 + 1 = 12. A result not
        // below the buffer size therefore means that nothing was written.
        EXPECT_EQ(GetSystemDirectoryA(tiny, sizeof tiny), 12u) << "the size needed";
        EXPECT_STREQ(tiny, "xyz") << "nothing copied";
    }
    ASSERT_TRUE(GetVersionExA(&vi));
    EXPECT_EQ(vi.dwMajorVersion, 6u);
}

TEST_F(OptionalSystem, FlatScrollBarsAndVisualStylesAreAbsent) {
    const char* absent[][2] = {{"UXTHEME", "SetWindowTheme"},
                               {"uxtheme.dll", "OpenThemeData"},
                               {"uxtheme.dll", "IsThemeActive"},
                               {"comctl32.dll", "InitializeFlatSB"},
                               {"comctl32.dll", "FlatSB_SetScrollInfo"},
                               {"comctl32.dll", "FlatSB_GetScrollInfo"}};
    // Null is the expected answer whether the module or just the entry is missing, so callers need
    // to handle a single case.
    for (const auto& e : absent)
        EXPECT_EQ(GetProcAddress(LoadLibraryA(e[0]), e[1]), nullptr) << e[0] << " " << e[1];
}

}  // namespace
}  // namespace qorvel::test
