/*
 * Turns field texts into numbers and back. The key filters judge one keystroke against the text
 * already there, the spin functions read a text, step its value and write it back, and the
 * conversions go through Float or Integer, so one place decides what counts as a number. Passing a
 * filter does not make a text valid ("" and "." can both arise), so the conversions check again
 * and throw before a caller gets a value. Nothing here keeps state between calls.
 */
#include "app/frames_common.h"

#include <cmath>
#include <limits>

#include "framework/rtl/sysutils.h"
#include "platform/sys/ui_texts.h"
#include "platform/sys/utf8.h"

namespace app {

namespace {

int CodePoints(const std::string& text) {
    // Characters count, not bytes: a Cyrillic letter, two bytes in UTF-8, uses up one place of a
    // limit.
    return static_cast<int>(win::utf8::Count(text));
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The framework's conversion errors, in the operator's language whatever the system's is.
[[noreturn]] void NotAFloat(const std::string& text) {
    throw fw::EConvertError(
        fw::Format(win::texts::Get(win::texts::Text::NotAFloat, win::texts::Language::Russian), {text}));
}

[[noreturn]] void NotAnInteger(const std::string& text) {
    throw fw::EConvertError(
        fw::Format(win::texts::Get(win::texts::Text::NotAnInteger, win::texts::Language::Russian), {text}));
}

[[noreturn]] void OutOfRange(const std::string& text, std::int64_t lo, std::int64_t hi) {
    throw fw::EConvertError("'" + text + "' не является целым числом от " + std::to_string(lo) + " до " +
                            std::to_string(hi));
}

double Float(const std::string& text) {
    double v = 0;
    if (!fw::TryStrToFloat(text, v)) NotAFloat(text);
    return v;
}

int Integer(const std::string& text) {
    int v = 0;
    if (!fw::TryStrToInt(text, v)) NotAnInteger(text);
    return v;
}

// A double that a single holds without overflow (and that is a number at all).
float ToSingle(const std::string& text, double value) {
    // The check must precede the cast, because casting a double beyond the range of float is
    // undefined. "1e39" is a valid double but exceeds about 3.4e38, so it raises the error with
    // the text as typed.
    if (!std::isfinite(value) || std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max()))
        NotAFloat(text);
    return static_cast<float>(value);
}

}  // namespace

char FilterUnsigned(const std::string& text, char key, int limit) {
    // Backspace is tested before the limit, otherwise a full field could not be shortened.
    if (key == kBackspace) return key;
    if (key == kEnter) return 0;
    if (CodePoints(text) >= limit) return 0;
    if (key == '.') return text.find('.') == std::string::npos ? key : 0;
    return IsDigit(key) ? key : 0;
}

char FilterSigned(const std::string& text, char key, int limit) {
    if (key == kBackspace) return key;
    if (CodePoints(text) >= limit) return 0;
    if (key == '.') return text.find('.') == std::string::npos ? key : 0;
    // The sign takes a place of the limit too: with a limit of 7, "-123.45" is full.
    if (key == '+' || key == '-') return text.empty() || (text[0] != '+' && text[0] != '-') ? key : 0;
    return IsDigit(key) ? key : 0;
}

char FilterDigits(const std::string& text, char key, int limit) {
    if (key == kBackspace) return key;
    if (!IsDigit(key)) return 0;
    if (limit >= 0 && CodePoints(text) > limit) return 0;
    return key;
}

void SpinFloat(fw::TCustomEdit* edit, fw::TUpDownDirection direction) {
    const std::string text = edit->Text();
    // A text that is not a number throws here, before SetText, so the field keeps it. In single
    // precision a step can vanish: 16777216 plus one is still 16777216.
    float value = TextToSingle(text);
    if (direction == fw::updUp)
        value += 1.0f;
    else if (direction == fw::updDown)
        value -= 1.0f;
    edit->SetText(FloatToText2(static_cast<double>(value)));
}

void SpinInteger(fw::TCustomEdit* edit, fw::TUpDownDirection direction, bool stopAtZero) {
    int value = TextToInt(edit->Text());
    // At either end of int the value stays as it is instead of overflowing. With stopAtZero a
    // negative value is not stepped down either.
    if (direction == fw::updUp && value < std::numeric_limits<int>::max())
        ++value;
    else if (direction == fw::updDown && (!stopAtZero || value > 0) &&
             value > std::numeric_limits<int>::min())
        --value;
    edit->SetText(std::to_string(value));
}

float TextToSingle(const std::string& text) {
    return ToSingle(text, Float(text));
}

float TextToSingleScaled(const std::string& text, double scale) {
    return ToSingle(text, Float(text) * scale);
}

int TextToInt(const std::string& text) {
    return Integer(text);
}

int TextToIntRange(const std::string& text, int lo, int hi) {
    const int v = Integer(text);
    if (v < lo || v > hi) OutOfRange(text, lo, hi);
    return v;
}

std::int16_t TextToInt16(const std::string& text) {
    // The range check makes the narrowing lossless: "40000" raises an error instead of wrapping to
    // -25536.
    return static_cast<std::int16_t>(TextToIntRange(text, std::numeric_limits<std::int16_t>::min(),
                                                    std::numeric_limits<std::int16_t>::max()));
}

std::int64_t TextToTruncated(const std::string& text, double scale, std::int64_t lo, std::int64_t hi) {
    const double v = Float(text);
    if (!std::isfinite(v)) NotAFloat(text);
    double scaled = v * scale;
    // A decimal such as 2.3 is held just below itself; the nudge keeps its tenths whole.
    scaled += scaled < 0 ? -1e-9 : 1e-9;
    const double t = std::trunc(scaled);
    // The limits apply after truncation: with scale 1 and hi 32767, "32767.9" gives 32767 while
    // "32768" raises the error. A product that overflowed to infinity fails here as well.
    if (!(t >= static_cast<double>(lo) && t <= static_cast<double>(hi))) NotAFloat(text);
    return static_cast<std::int64_t>(t);
}

void ShowStatus(fw::TComboBox* list, StatusCodes table, int code) {
    list->SetItemIndex(CodeToIndex(table, code));
}

std::uint8_t SelectedStatus(fw::TComboBox* list, StatusCodes table, int current) {
    return IndexToCode(table, list->ItemIndex(), static_cast<std::uint8_t>(current));
}

}  // namespace app
