// The names of a skin description that the library reads: its sections, the keys of every section
// and of GLOBALINFO, the images it looks up, with each key's kind and default. `skintool check`
// judges a description against these lists and the format reference is tested against them, so a
// name is added here once and both follow.
#pragma once

#include <array>
#include <string_view>

namespace skintool {

enum class KeyKind {
    Integer,        // integer; a value that is not a number gives the default
    StrictInteger,  // integer read as text; a value that is not a number stops the load
    Colour,         // integer colour 0x00BBGGRR ("$BBGGRR"); -1 counts as absent
    Float,          // a number with "." as the decimal separator
    Boolean,        // "1" or "TRUE" for yes, "0" or "FALSE" for no
    Text,           // any text
    Section,        // the name of another section
    Gradient,       // a gradient description
    Image,          // an image value (master bitmap piece, own file, texture)
    File,           // the name of an image file of the skin
};

struct KeyInfo {
    std::string_view Name;
    KeyKind Kind;
    std::string_view Default;
};

// Keys of GLOBALINFO alone (the skin's global values).
inline constexpr std::array kGlobalKeys = {
    KeyInfo{"VERSION", KeyKind::Float, "0"},
    KeyInfo{"AUTHOR", KeyKind::Text, ""},
    KeyInfo{"DESCRIPTION", KeyKind::Text, ""},
    KeyInfo{"MASTERBITMAP", KeyKind::File, ""},
    KeyInfo{"BORDERWIDTH", KeyKind::Integer, "4"},
    KeyInfo{"TITLEHEIGHT", KeyKind::Integer, "30"},
    KeyInfo{"MAXHEIGHT", KeyKind::Integer, "0"},
    KeyInfo{"FORMOFFSET", KeyKind::Integer, "the system's sizing-frame width"},
    KeyInfo{"ALIGNOFFSET", KeyKind::Integer, "0"},
    KeyInfo{"CENTEROFFSET", KeyKind::Integer, "0"},
    KeyInfo{"BORDERMODE", KeyKind::Integer, "0"},
    KeyInfo{"SHADOW1COLOR", KeyKind::Colour, "0"},
    KeyInfo{"SHADOW1OFFSET", KeyKind::StrictInteger, "0"},
    KeyInfo{"SHADOW1BLUR", KeyKind::StrictInteger, "-1"},
    KeyInfo{"SHADOW1TRANSPARENCY", KeyKind::StrictInteger, "0"},
    KeyInfo{"BISPACE", KeyKind::Integer, "0"},
    KeyInfo{"BIVALIGN", KeyKind::Integer, "0"},
    KeyInfo{"BIRIGHT", KeyKind::Integer, "0"},
    KeyInfo{"BILEFT", KeyKind::Integer, "0"},
    KeyInfo{"BITOP", KeyKind::Integer, "0"},
    KeyInfo{"BORDERCOLOR", KeyKind::Colour, "0"},
    KeyInfo{"BIKEEPHUE", KeyKind::Integer, "0"},
    KeyInfo{"BICONCLOSEGLOW", KeyKind::StrictInteger, "0"},
    KeyInfo{"BICONCLOSEGLOWMARGIN", KeyKind::StrictInteger, "0"},
    KeyInfo{"BICONMAXGLOW", KeyKind::StrictInteger, "0"},
    KeyInfo{"BICONMAXGLOWMARGIN", KeyKind::StrictInteger, "0"},
    KeyInfo{"BICONMINGLOW", KeyKind::StrictInteger, "0"},
    KeyInfo{"BICONMINGLOWMARGIN", KeyKind::StrictInteger, "0"},
    KeyInfo{"EXBORDER", KeyKind::Image, "none"},
    KeyInfo{"BOXCHECKED", KeyKind::Image, "none"},
    KeyInfo{"BOXUNCHECKED", KeyKind::Image, "none"},
    KeyInfo{"BOXGRAYED", KeyKind::Image, "none"},
    KeyInfo{"RADIOCHECKED", KeyKind::Image, "none"},
    KeyInfo{"RADIOUNCHECKED", KeyKind::Image, "none"},
    KeyInfo{"RADIOGRAYED", KeyKind::Image, "none"},
    KeyInfo{"SMALLCHECKED", KeyKind::Image, "none"},
    KeyInfo{"SMALLUNCHECKED", KeyKind::Image, "none"},
    KeyInfo{"SMALLGRAYED", KeyKind::Image, "none"},
    KeyInfo{"CHECK", KeyKind::Image, "none"},
    KeyInfo{"GRIPIMAGE", KeyKind::Image, "none"},
    KeyInfo{"TITLEBUTTON", KeyKind::Image, "none"},
    KeyInfo{"BICONCLOSE", KeyKind::Image, "none"},
    KeyInfo{"BICONMAX", KeyKind::Image, "none"},
    KeyInfo{"BICONMIN", KeyKind::Image, "none"},
    KeyInfo{"BICONNORM", KeyKind::Image, "none"},
    KeyInfo{"BICONHELP", KeyKind::Image, "none"},
    KeyInfo{"BICLOSEALONE", KeyKind::Image, "none"},
    KeyInfo{"SICONCLOSE", KeyKind::Image, "none"},
    KeyInfo{"SICONMAX", KeyKind::Image, "none"},
    KeyInfo{"SICONMIN", KeyKind::Image, "none"},
    KeyInfo{"SICONNORM", KeyKind::Image, "none"},
    KeyInfo{"SICONHELP", KeyKind::Image, "none"},
    KeyInfo{"BICONCLOSEGLOW0", KeyKind::Image, "none"},
    KeyInfo{"BICONMAXGLOW0", KeyKind::Image, "none"},
    KeyInfo{"BICONMINGLOW0", KeyKind::Image, "none"},
};

// Keys of every section (GLOBALINFO included): colours, fonts, gradients, states and images.
inline constexpr std::array kSectionKeys = {
    KeyInfo{"PARENTCLASS", KeyKind::Section, ""},
    KeyInfo{"STATES", KeyKind::Integer, "4"},
    KeyInfo{"COLOR", KeyKind::Colour, "$FFFFFF"},
    KeyInfo{"FONTCOLOR", KeyKind::Colour, "0"},
    KeyInfo{"TCLEFT", KeyKind::Colour, "-1"},
    KeyInfo{"TCTOP", KeyKind::Colour, "-1"},
    KeyInfo{"TCRIGHT", KeyKind::Colour, "-1"},
    KeyInfo{"TCBOTTOM", KeyKind::Colour, "-1"},
    KeyInfo{"TRANSPARENCY", KeyKind::Integer, "0"},
    KeyInfo{"GRADIENTPERCENT", KeyKind::Integer, "0"},
    KeyInfo{"GRADIENTDATA", KeyKind::Gradient, "\" \""},
    KeyInfo{"IMAGEPERCENT", KeyKind::Integer, "0"},
    KeyInfo{"GCOL", KeyKind::Colour, "$FFFFFF"},
    KeyInfo{"GSIZE", KeyKind::Integer, "0"},
    KeyInfo{"GLOW", KeyKind::Integer, "0"},
    KeyInfo{"GLOWMARGIN", KeyKind::Integer, "0"},
    KeyInfo{"RESERVEDBOOLEAN", KeyKind::Boolean, "0"},
    KeyInfo{"GIVEOWNFONT", KeyKind::Boolean, "0"},
    KeyInfo{"SHOWFOCUS", KeyKind::Boolean, "0"},
    KeyInfo{"FADINGENABLED", KeyKind::Boolean, "0"},
    KeyInfo{"FADINGITERATIONS", KeyKind::Integer, "5"},
    KeyInfo{"HOTCOLOR", KeyKind::Colour, "$FFFFFF"},
    KeyInfo{"HOTFONTCOLOR", KeyKind::Colour, "0"},
    KeyInfo{"HOTTCLEFT", KeyKind::Colour, "-1"},
    KeyInfo{"HOTTCTOP", KeyKind::Colour, "-1"},
    KeyInfo{"HOTTCRIGHT", KeyKind::Colour, "-1"},
    KeyInfo{"HOTTCBOTTOM", KeyKind::Colour, "-1"},
    KeyInfo{"HOTTRANSPARENCY", KeyKind::Integer, "0"},
    KeyInfo{"HOTGRADIENTPERCENT", KeyKind::Integer, "0"},
    KeyInfo{"HOTGRADIENTDATA", KeyKind::Gradient, "empty"},
    KeyInfo{"HOTIMAGEPERCENT", KeyKind::Integer, "0"},
    KeyInfo{"HGCOL", KeyKind::Colour, "$FFFFFF"},
    KeyInfo{"HGSIZE", KeyKind::Integer, "0"},
    KeyInfo{"BORDERSMASK", KeyKind::Image, "none"},
    KeyInfo{"IMGTOPLEFT", KeyKind::Image, "none"},
    KeyInfo{"IMGTOPRIGHT", KeyKind::Image, "none"},
    KeyInfo{"IMGBTMLEFT", KeyKind::Image, "none"},
    KeyInfo{"IMGBTMRIGHT", KeyKind::Image, "none"},
    KeyInfo{"PATTERN", KeyKind::Image, "none"},
    KeyInfo{"HOTPATTERN", KeyKind::Image, "none"},
    KeyInfo{"GLYPHMASK", KeyKind::Image, "none"},
    KeyInfo{"GLOW0", KeyKind::Image, "none"},
    KeyInfo{"TITLEBAR", KeyKind::Image, "none"},
    KeyInfo{"LRGN", KeyKind::Image, "none"},
    KeyInfo{"STATUSPANELMASK", KeyKind::Image, "none"},
    KeyInfo{"SLIDERMASK", KeyKind::Image, "none"},
    KeyInfo{"SLIDERVMASK", KeyKind::Image, "none"},
    KeyInfo{"SLIDERCHANNEL", KeyKind::Image, "none"},
    KeyInfo{"TICKHORZ", KeyKind::Image, "none"},
    KeyInfo{"TICKVERT", KeyKind::Image, "none"},
};

struct SectionInfo {
    std::string_view Name;
    // What the library does when a skin lacks the section; empty: the section is optional.
    std::string_view Fallback;
};

inline constexpr std::string_view kPlainLook = "its elements are painted in the standard, unskinned look";

// The sections the library and its controls look up.
inline constexpr std::array kSections = {
    SectionInfo{"GLOBALINFO", "the skin's global values take their defaults and it has no global images"},
    SectionInfo{"FORM", "forms keep the standard frame"},
    SectionInfo{"FORMTITLE", "the title bar is painted without the skin"},
    SectionInfo{"CAPTION", "the caption text takes FORMTITLE's colours"},
    SectionInfo{"TITLEBUTTON", ""},
    SectionInfo{"MDIAREA", ""},
    SectionInfo{"DIALOG", ""},
    SectionInfo{"MAINMENU", "the menu bar is painted without the skin"},
    SectionInfo{"MENUITEM", "menu items are painted without the skin"},
    SectionInfo{"MENULINE", ""},
    SectionInfo{"ICOLINE", ""},
    SectionInfo{"EXTRALINE", ""},
    SectionInfo{"SELECTION", ""},
    SectionInfo{"DIVIDER", ""},
    SectionInfo{"DIVIDERV", ""},
    SectionInfo{"BUTTON", kPlainLook},
    SectionInfo{"SPEEDBUTTON", ""},
    SectionInfo{"SPEEDBUTTON_SMALL", ""},
    SectionInfo{"TOOLBUTTON", ""},
    SectionInfo{"WEBBUTTON", ""},
    SectionInfo{"CHECKBOX", kPlainLook},
    SectionInfo{"RADIOBUTTON", ""},
    SectionInfo{"EDIT", kPlainLook},
    SectionInfo{"COMBOBOX", ""},
    SectionInfo{"COMBOBTN", ""},
    SectionInfo{"UPDOWNBTN", ""},
    SectionInfo{"PANEL", kPlainLook},
    SectionInfo{"PANEL_LOW", ""},
    SectionInfo{"TOOLBAR", ""},
    SectionInfo{"BAR", ""},
    SectionInfo{"BARTITLE", ""},
    SectionInfo{"DRAGBAR", ""},
    SectionInfo{"STATUSBAR", ""},
    SectionInfo{"GROUPBOX", ""},
    SectionInfo{"SPLITTER", ""},
    SectionInfo{"GAUGE", ""},
    SectionInfo{"PROGRESSH", ""},
    SectionInfo{"PROGRESSV", ""},
    SectionInfo{"TRACKBAR", ""},
    SectionInfo{"PAGECONTROL", ""},
    SectionInfo{"PAGECONTROLLEFT", ""},
    SectionInfo{"PAGECONTROLRIGHT", ""},
    SectionInfo{"PAGECONTROLBOTTOM", ""},
    SectionInfo{"TABSHEET", ""},
    SectionInfo{"TABTOP", ""},
    SectionInfo{"TABBOTTOM", ""},
    SectionInfo{"TABLEFT", ""},
    SectionInfo{"TABRIGHT", ""},
    SectionInfo{"COLHEADER", ""},
    SectionInfo{"SCROLLBAR1H", "scroll bars keep the standard look"},
    SectionInfo{"SCROLLBAR1V", "scroll bars keep the standard look"},
    SectionInfo{"SCROLLBAR2H", ""},
    SectionInfo{"SCROLLBAR2V", ""},
    SectionInfo{"SCROLLBTNTOP", ""},
    SectionInfo{"SCROLLBTNBOTTOM", ""},
    SectionInfo{"SCROLLBTNLEFT", ""},
    SectionInfo{"SCROLLBTNRIGHT", ""},
    SectionInfo{"SCROLLSLIDERH", ""},
    SectionInfo{"SCROLLSLIDERV", ""},
};

}  // namespace skintool
