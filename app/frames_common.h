// What the parameter frames share: the spin buttons beside the number fields, the key filters of
// the number fields and the checked conversions of the texts they hold.
#pragma once

#include <cstdint>
#include <string>

#include "app/channels.h"
#include "framework/vcl/comctrls.h"
#include "framework/vcl/stdctrls.h"

namespace app {

// ---- Key filters: the key that the field receives (0 when it is swallowed). They look at the
// field's whole text, not at the caret or the selection. '.' is the only decimal separator.
constexpr char kBackspace = 8;
constexpr char kEnter = 13;
// Unsigned numbers: Backspace passes, Enter is swallowed, nothing more once the text has
// `limit` characters, one '.', digits.
char FilterUnsigned(const std::string& text, char key, int limit = 8);
// Signed numbers: Backspace passes, nothing more once the text has `limit` characters, one '.',
// a sign while the text does not begin with one, digits.
char FilterSigned(const std::string& text, char key, int limit = 7);
// Digits only (and Backspace); a limit below 0 is none, otherwise a digit passes while the text
// has at most `limit` characters.
char FilterDigits(const std::string& text, char key, int limit = -1);

// ---- Spin buttons.
// Float field: the value (in single precision) one up or one down, shown as the frames show floats.
void SpinFloat(fw::TCustomEdit* edit, fw::TUpDownDirection direction);
// Integer field: one up, or one down (while above 0 when `stopAtZero`).
void SpinInteger(fw::TCustomEdit* edit, fw::TUpDownDirection direction, bool stopAtZero);

// ---- Conversions. Each raises the framework's conversion error for a text that is not a number
// or a number that does not fit where it is stored.
float TextToSingle(const std::string& text);
// The text's value times `scale`, as a single.
float TextToSingleScaled(const std::string& text, double scale);
int TextToInt(const std::string& text);
// An integer in lo..hi.
int TextToIntRange(const std::string& text, int lo, int hi);
std::int16_t TextToInt16(const std::string& text);
// trunc(value * scale) toward zero, in lo..hi (scale 10 for tenths).
std::int64_t TextToTruncated(const std::string& text, double scale, std::int64_t lo, std::int64_t hi);

// Sets a list's selection from a status code (no selection when the code is not in the table).
void ShowStatus(fw::TComboBox* list, StatusCodes table, int code);
// The code of a list's selection; no selection or the empty last item keeps `current`.
std::uint8_t SelectedStatus(fw::TComboBox* list, StatusCodes table, int current);

// The component `name` of `root` as a T; EComponentError when it is missing or of another class.
template <class T>
T* FindAs(fw::TComponent* root, const char* name) {
    auto* c = dynamic_cast<T*>(root->FindComponent(name));
    if (c == nullptr) throw fw::EComponentError(std::string("Component not found: ") + name);
    return c;
}

}  // namespace app
