// Conversion between the program's UTF-8 text and the 8-bit Cyrillic code page (Windows-1251)
// used in the stored records and on the wire. Characters without a counterpart, and malformed
// input, become '?'.
#pragma once

#include <string>
#include <string_view>

namespace app {

std::string Utf8ToCp1251(std::string_view utf8);
std::string Cp1251ToUtf8(std::string_view cp1251);

}  // namespace app
