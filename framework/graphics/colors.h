/// @file
/// Colour values of the framework: TColor, the named colour constants, system colours and the
/// conversions between colours, RGB values and colour names.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/sys/wintypes.h"

namespace fw {

/// A colour value: red in the low byte, then green, blue and a top byte. Plain RGB colours have 0
/// there; system colours have the top bit set and carry a system colour index (COLOR_xxx) in the low
/// byte; clNone and clDefault are special markers that are not colours at all.
using TColor = std::uint32_t;

/// The flag that marks a system colour; the low byte holds the system colour index.
constexpr TColor clSystemColor = 0x80000000u;

/// System colour: scroll-bar background. System colours are clSystemColor | COLOR_xxx and follow
/// the current system colours (see ColorToRGB).
constexpr TColor clScrollBar = clSystemColor | 0;
/// System colour: the desktop.
constexpr TColor clBackground = clSystemColor | 1;
/// System colour: the caption of the active window.
constexpr TColor clActiveCaption = clSystemColor | 2;
/// System colour: the caption of an inactive window.
constexpr TColor clInactiveCaption = clSystemColor | 3;
/// System colour: menu background.
constexpr TColor clMenu = clSystemColor | 4;
/// System colour: window background (edits, lists).
constexpr TColor clWindow = clSystemColor | 5;
/// System colour: window frames.
constexpr TColor clWindowFrame = clSystemColor | 6;
/// System colour: menu text.
constexpr TColor clMenuText = clSystemColor | 7;
/// System colour: text in windows.
constexpr TColor clWindowText = clSystemColor | 8;
/// System colour: caption text of the active window.
constexpr TColor clCaptionText = clSystemColor | 9;
/// System colour: border of the active window.
constexpr TColor clActiveBorder = clSystemColor | 10;
/// System colour: border of an inactive window.
constexpr TColor clInactiveBorder = clSystemColor | 11;
/// System colour: background of multiple-document client areas.
constexpr TColor clAppWorkSpace = clSystemColor | 12;
/// System colour: background of selected items.
constexpr TColor clHighlight = clSystemColor | 13;
/// System colour: text of selected items.
constexpr TColor clHighlightText = clSystemColor | 14;
/// System colour: face of buttons and dialogs.
constexpr TColor clBtnFace = clSystemColor | 15;
/// System colour: shadowed edges of buttons.
constexpr TColor clBtnShadow = clSystemColor | 16;
/// System colour: disabled text.
constexpr TColor clGrayText = clSystemColor | 17;
/// System colour: text on buttons.
constexpr TColor clBtnText = clSystemColor | 18;
/// System colour: caption text of an inactive window.
constexpr TColor clInactiveCaptionText = clSystemColor | 19;
/// System colour: lit edges of buttons.
constexpr TColor clBtnHighlight = clSystemColor | 20;
/// System colour: dark shadow of 3-D elements.
constexpr TColor cl3DDkShadow = clSystemColor | 21;
/// System colour: light edge of 3-D elements.
constexpr TColor cl3DLight = clSystemColor | 22;
/// System colour: text of tooltips.
constexpr TColor clInfoText = clSystemColor | 23;
/// System colour: background of tooltips.
constexpr TColor clInfoBk = clSystemColor | 24;
/// System colour: hot-tracked items and links.
constexpr TColor clHotLight = clSystemColor | 26;
/// System colour: right end of the active caption's gradient.
constexpr TColor clGradientActiveCaption = clSystemColor | 27;
/// System colour: right end of an inactive caption's gradient.
constexpr TColor clGradientInactiveCaption = clSystemColor | 28;
/// System colour: highlighted menu items in flat menus.
constexpr TColor clMenuHighlight = clSystemColor | 29;
/// System colour: menu bar background in flat menus.
constexpr TColor clMenuBar = clSystemColor | 30;

/// Black (plain colours are 0x00BBGGRR values).
constexpr TColor clBlack = 0x000000;
/// Dark red.
constexpr TColor clMaroon = 0x000080;
/// Dark green.
constexpr TColor clGreen = 0x008000;
/// Olive (dark yellow).
constexpr TColor clOlive = 0x008080;
/// Navy (dark blue).
constexpr TColor clNavy = 0x800000;
/// Purple.
constexpr TColor clPurple = 0x800080;
/// Teal (dark cyan).
constexpr TColor clTeal = 0x808000;
/// Gray (50%).
constexpr TColor clGray = 0x808080;
/// Silver (75% gray).
constexpr TColor clSilver = 0xC0C0C0;
/// Red.
constexpr TColor clRed = 0x0000FF;
/// Lime (bright green).
constexpr TColor clLime = 0x00FF00;
/// Yellow.
constexpr TColor clYellow = 0x00FFFF;
/// Blue.
constexpr TColor clBlue = 0xFF0000;
/// Fuchsia (magenta).
constexpr TColor clFuchsia = 0xFF00FF;
/// Aqua (cyan).
constexpr TColor clAqua = 0xFFFF00;
/// Light gray (same as clSilver).
constexpr TColor clLtGray = 0xC0C0C0;
/// Dark gray (same as clGray).
constexpr TColor clDkGray = 0x808080;
/// White.
constexpr TColor clWhite = 0xFFFFFF;
/// Money green.
constexpr TColor clMoneyGreen = 0xC0DCC0;
/// Sky blue.
constexpr TColor clSkyBlue = 0xF0CAA6;
/// Cream.
constexpr TColor clCream = 0xF0FBFF;
/// Medium gray.
constexpr TColor clMedGray = 0xA4A0A0;

/// No colour: nothing is painted (a transparent background, a missing colour).
constexpr TColor clNone = 0x1FFFFFFF;
/// The default colour of whatever uses it (for example a control's or an image list's own default).
constexpr TColor clDefault = 0x20000000;

/// True for a system colour value (top bit set).
constexpr bool IsSystemColor(TColor c) {
    return (c & clSystemColor) != 0;
}

/// The RGB value of a colour: a system colour becomes the current value of its system colour;
/// every other value (clNone and clDefault included) is returned unchanged.
TColor ColorToRGB(TColor color);

/// The name of a colour ("clBtnFace", ...); false when it has none. Names compare without
/// regard to case.
bool ColorToIdent(TColor color, std::string& ident);
/// The colour of a colour name (case-insensitive); false when the name is unknown.
bool IdentToColor(std::string_view ident, TColor& color);
/// A colour's name, or "$" followed by eight hexadecimal digits.
std::string ColorToString(TColor color);
/// A colour name or a number (decimal, or hexadecimal with "$" or "0x"); anything else raises
/// EConvertError.
TColor StringToColor(std::string_view text);
/// The name of a font character set ("DEFAULT_CHARSET", "RUSSIAN_CHARSET", ...); false when it has none.
bool CharsetToIdent(int charset, std::string& ident);
/// The character set of a name such as "RUSSIAN_CHARSET"; false when the name is unknown.
bool IdentToCharset(std::string_view ident, int& charset);
/// Calls proc with every colour name, in the framework's order.
void GetColorValues(const std::function<void(const std::string&)>& proc);

}  // namespace fw
