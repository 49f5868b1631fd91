/*
 * Converts colours and font character sets between numbers and names, and resolves system colours
 * to RGB. Two constant tables hold the names, and both directions of each conversion scan the same
 * table, so one new entry serves reading and writing. Lookups by name ignore case, lookups by
 * value need an exact match, and a failed lookup returns false with the output unchanged. The
 * string functions build on these lookups and fall back to numbers when no name fits.
 */
#include "framework/graphics/colors.h"

#include <array>
#include <cctype>

#include "framework/rtl/sysutils.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/ui_texts.h"

namespace fw {
namespace {

struct ColorName {
    TColor value;
    const char* name;
};

// The framework's colour names, in the order GetColorValues reports them.
constexpr std::array<ColorName, 52> kColorNames = {{
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
}};

// Lengths are compared first, so a prefix does not match. The casts to unsigned char are needed
// because tolower is undefined for negative values other than EOF, which bytes above 127 can be
// where char is signed.
bool SameAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

TColor ColorToRGB(TColor color) {
    // The low byte is the index for GetSysColor: clBtnFace, 0x8000000F, asks for index 15. The
    // result reflects the current system settings, so a cached copy can become outdated.
    if (IsSystemColor(color)) return static_cast<TColor>(win::GetSysColor(static_cast<int>(color & 0xFF)));
    return color;
}

// The first entry with the value wins. clLtGray equals clSilver and only the latter is listed, so
// 0xC0C0C0 yields "clSilver".
bool ColorToIdent(TColor color, std::string& ident) {
    for (const auto& c : kColorNames) {
        if (c.value == color) {
            ident = c.name;
            return true;
        }
    }
    return false;
}

bool IdentToColor(std::string_view ident, TColor& color) {
    for (const auto& c : kColorNames) {
        if (SameAscii(ident, c.name)) {
            color = c.value;
            return true;
        }
    }
    return false;
}

std::string ColorToString(TColor color) {
    std::string name;
    if (ColorToIdent(color, name)) return name;
    // Padding to eight digits covers the top byte too: 0x123456 becomes "$00123456".
    return "$" + IntToHex(static_cast<std::uint64_t>(color), 8);
}

TColor StringToColor(std::string_view text) {
    TColor c = 0;
    // Names are tried before numbers.
    if (IdentToColor(text, c)) return c;
    const std::string s(text);
    std::int64_t v = 0;
    // The range accepts a 32-bit value in signed or unsigned form.
    if (!TryStrToInt64(s, v) || v < -2147483648LL || v > 0xFFFFFFFFLL)
        throw EConvertError(Format(win::texts::Get(win::texts::Text::NotAnInteger), s));
    // Both forms end in the same bits: -2147483633 and 2147483663 both become 0x8000000F,
    // clBtnFace.
    return static_cast<TColor>(static_cast<std::uint32_t>(v));
}

namespace {
struct CharsetName {
    int value;
    const char* name;
};
constexpr CharsetName kCharsets[] = {
    {0, "ANSI_CHARSET"},      {1, "DEFAULT_CHARSET"},    {2, "SYMBOL_CHARSET"},
    {77, "MAC_CHARSET"},      {128, "SHIFTJIS_CHARSET"}, {129, "HANGEUL_CHARSET"},
    {130, "JOHAB_CHARSET"},   {134, "GB2312_CHARSET"},   {136, "CHINESEBIG5_CHARSET"},
    {161, "GREEK_CHARSET"},   {162, "TURKISH_CHARSET"},  {163, "VIETNAMESE_CHARSET"},
    {177, "HEBREW_CHARSET"},  {178, "ARABIC_CHARSET"},   {186, "BALTIC_CHARSET"},
    {204, "RUSSIAN_CHARSET"}, {222, "THAI_CHARSET"},     {238, "EASTEUROPE_CHARSET"},
    {255, "OEM_CHARSET"},
};
}  // namespace

// A number missing from the table returns false, leaving the caller to show it as a number.
bool CharsetToIdent(int charset, std::string& ident) {
    for (const auto& c : kCharsets) {
        if (c.value == charset) {
            ident = c.name;
            return true;
        }
    }
    return false;
}

bool IdentToCharset(std::string_view ident, int& charset) {
    for (const auto& c : kCharsets) {
        if (SameAscii(ident, c.name)) {
            charset = c.value;
            return true;
        }
    }
    return false;
}

// proc runs synchronously, once per table entry, and receives a temporary string, so it must copy
// a name it wants to keep.
void GetColorValues(const std::function<void(const std::string&)>& proc) {
    for (const auto& c : kColorNames) proc(c.name);
}

}  // namespace fw
