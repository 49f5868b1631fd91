// Colour values, system colours and colour names.
#include <gtest/gtest.h>

#include "framework/graphics/colors.h"
#include "framework/rtl/sysutils.h"
#include "platform/gdi/gdi.h"

namespace {

using namespace fw;

// Each row is checked in both directions, value to name and name to value, and once more through
// IdentToColor, which reports success by its result instead of by an exception.
TEST(ColorValues, NamesAndValues) {
    struct Case {
        TColor value;
        const char* name;
    };
    const Case cases[] = {
        {0x000000, "clBlack"},        {0x0000FF, "clRed"},          {0xFF00FF, "clFuchsia"},
        {0xC0DCC0, "clMoneyGreen"},   {0xF0CAA6, "clSkyBlue"},      {0xF0FBFF, "clCream"},
        {0xA4A0A0, "clMedGray"},      {0x8000000F, "clBtnFace"},    {0x80000005, "clWindow"},
        {0x80000008, "clWindowText"}, {0x8000001E, "clMenuBar"},    {0x1FFFFFFF, "clNone"},
        {0x20000000, "clDefault"},    {0x80000015, "cl3DDkShadow"}, {0x8000001A, "clHotLight"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ColorToString(c.value), c.name);
        EXPECT_EQ(StringToColor(c.name), c.value);
        // The start value 0 equals clBlack, so for that row only the returned true shows that the
        // name was found.
        TColor v = 0;
        EXPECT_TRUE(IdentToColor(c.name, v));
        EXPECT_EQ(v, c.value);
    }
    // Names are found without regard to case; the constant has the framework's value.
    EXPECT_EQ(StringToColor("CLBTNFACE"), clBtnFace);
    // A system colour is the high bit plus the index of the system colour: 0x8000000F stands for
    // index 15, COLOR_BTNFACE.
    EXPECT_EQ(clBtnFace, 0x8000000Fu);
    // clGray and clDkGray share a value: the name is the first in the table.
    EXPECT_EQ(ColorToString(clDkGray), "clGray");
}

TEST(ColorValues, NumbersAndErrors) {
    EXPECT_EQ(ColorToString(0x00123456), "$00123456");
    // The high bit alone gives no name: index 0x40 is not in the table, so the text falls back to
    // a dollar sign and eight hex digits.
    EXPECT_EQ(ColorToString(0x80000040), "$80000040");
    EXPECT_EQ(StringToColor("$00123456"), 0x00123456u);
    EXPECT_EQ(StringToColor("255"), 255u);
    // 2^32 - 16777201 is 4278190095, which is 0xFF00000F.
    EXPECT_EQ(StringToColor("-16777201"), 0xFF00000Fu);  // a negative number is a 32-bit pattern
    for (const char* bad : {"", "clNotAColour", "12z", "$"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(StringToColor(bad), EConvertError);
        // The 7 is a marker: a failed lookup has to return false and leave the caller's variable
        // as it was.
        TColor v = 7;
        EXPECT_FALSE(IdentToColor(bad, v));
        EXPECT_EQ(v, 7u);
    }
    std::string ident = "x";
    EXPECT_FALSE(ColorToIdent(0x00123456, ident));
}

TEST(ColorValues, SystemColoursFollowTheSystem) {
    EXPECT_EQ(ColorToRGB(clBtnFace), win::GetSysColor(win::COLOR_BTNFACE));
    EXPECT_EQ(ColorToRGB(clHighlight), win::GetSysColor(win::COLOR_HIGHLIGHT));
    const int idx = win::COLOR_BTNFACE;
    // The old colour is read before the change so that it can be put back below. A failed EXPECT
    // does not leave the test, so the restoring call still runs.
    const win::COLORREF old = win::GetSysColor(idx), now = 0x00010203;
    win::SetSysColors(1, &idx, &now);
    EXPECT_EQ(ColorToRGB(clBtnFace), 0x00010203u);
    win::SetSysColors(1, &idx, &old);
    EXPECT_EQ(ColorToRGB(0x00ABCDEF), 0x00ABCDEFu);
    EXPECT_EQ(ColorToRGB(clNone), clNone);
    EXPECT_EQ(ColorToRGB(clDefault), clDefault);
}

TEST(ColorValues, ValuesAreListedInOrder) {
    std::vector<std::string> names;
    GetColorValues([&](const std::string& n) { names.push_back(n); });
    // ASSERT stops the test on a wrong count, because the fixed index below needs at least 16
    // names.
    ASSERT_EQ(names.size(), 52u);
    EXPECT_EQ(names.front(), "clBlack");
    EXPECT_EQ(names[15], "clWhite");
    EXPECT_EQ(names.back(), "clWindowText");
    // A listed name has to survive the trip to a value and back, so an alias cannot be in the
    // list: clDkGray would come back as clGray.
    for (const auto& n : names) {
        TColor v;
        EXPECT_TRUE(IdentToColor(n, v)) << n;
        EXPECT_EQ(ColorToString(v), n);
    }
}

}  // namespace
