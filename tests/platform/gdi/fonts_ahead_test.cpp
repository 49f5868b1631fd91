// The font set read ahead on a worker thread, handed over to the first text call.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>

#include "platform/gdi/fonts_ahead.h"
#include "platform/gdi/gdi.h"

using namespace win;

namespace {

// The width of a caption in the program's bold dialog font (a face of its own, past the first).
int CaptionWidth() {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT regular = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
    HFONT bold = CreateFont(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
    HGDIOBJ old = SelectObject(dc, regular);
    SIZE first{}, second{};
    const char* text = "Эмулятор";
    GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &first);
    SelectObject(dc, bold);
    GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &second);
    SelectObject(dc, old);
    DeleteObject(regular);
    DeleteObject(bold);
    DeleteDC(dc);
    return first.cx > 0 && second.cx > first.cx ? static_cast<int>(second.cx) : -1;
}

}  // namespace

// In a process of its own (no earlier test has read the set there), text is measured right after the
// worker starts, while it may still be reading: the width is the one a process that read the set
// itself measures. Asking again later starts nothing. The thread sanitizer build runs this too.
TEST(Thread, FontsReadAheadAreTakenOverByTheFirstTextCall) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int expected = -1;
    EXPECT_EXIT(
        {
            PrepareFonts();
            const int width = CaptionWidth();
            PrepareFonts();
            std::_Exit(width > 0 && width < 256 ? width : 0);
        },
        [&expected](int status) {
            expected = CaptionWidth();
            return WIFEXITED(status) && WEXITSTATUS(status) == expected;
        },
        "");
    EXPECT_GT(expected, 0) << "the caption has a width here, where the set was read by this thread";
}
