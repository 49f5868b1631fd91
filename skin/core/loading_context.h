// What the parts of one skin load share while it runs (skin/core/skin_loader.cpp reads the source
// and the images, skin/core/skin_sections.cpp the section records): the description being loaded,
// its GLOBALINFO values, the limits of a skin and the place of a value in error messages.
#pragma once

#include <concepts>
#include <cstddef>
#include <string>

#include "framework/rtl/sysutils.h"

namespace skin {

class TDescriptionIndex;

namespace loading {

/// The most section and image indexes a skin may have: the indexes every form needs are kept in
/// 16 bits (TConstantSkinData), so a larger index would name another section or image.
inline constexpr int kMaxSkinIndex = 32767;
/// The most text of gradients a skin's sections may hold together, in bytes (inherited ones are
/// copied into every section that inherits them).
inline constexpr std::size_t kMaxGradientTextBytes = 16 * 1024 * 1024;

/// Whether the load has a skin description: an INI reader (an editor's push or a stored skin), or
/// the text of a folder's or packed skin's description.
bool HasDescription();
/// The description's index (owned by the load): made from its text when it was read, or from its
/// INI reader. Only while HasDescription().
const TDescriptionIndex& DescriptionText();
/// A GLOBALINFO value of the description read as the INI reader reads it, as text.
std::string GlobalString(const char* key, const std::string& def);
/// A GLOBALINFO value as an integer (hexadecimal after "$" or "0x"); def when absent or not one.
int GlobalInteger(const char* key, int def);
/// A GLOBALINFO value as a number with a fraction ('.' whatever the locale); def when absent.
double GlobalFloat(const char* key, double def);

/// Why a description of more than kMaxSkinIndex sections does not load, naming the first section
/// beyond (only when the description has one).
std::string TooManySections(const TDescriptionIndex& text);

/// Where a value of the description stands, for error messages ("Options.dat, [section] key").
std::string ValuePlace(const std::string& section, const std::string& key);

/// Runs f; an error of the framework gets the place in front of its message. The place is a
/// routine that names it, called only when there is an error to name it in.
template <typename P, typename F>
requires std::invocable<P&>
auto InContext(P&& place, F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (fw::Exception& e) {
        e.SetMessage(place() + ": " + e.Message());
        throw;
    }
}

}  // namespace loading
}  // namespace skin
