/*
 * Turns a gradient's text into its stops in two passes, first splitting it into words, then
 * converting each group of five.
 */
#include "skin/core/gradient_data.h"

#include <algorithm>
#include <string_view>

#include "framework/rtl/sysutils.h"

namespace skin {

void PrepareGradArray(const std::string& text, TsGradArray& data) {
    data.clear();
    if (text.empty()) return;
    // The text is split once into its ";"-separated words (empty ones do not count).
    std::vector<std::string_view> words;
    const std::string_view all(text);
    for (std::size_t i = 0; i < all.size();) {
        // Without a further ";" the end is the text's size, so the last word needs no terminator.
        const std::size_t end = std::min(all.find(';', i), all.size());
        if (end > i) words.push_back(all.substr(i, end - i));
        i = end + 1;
    }
    // Whole division drops an incomplete stop: 12 words give 2 stops.
    const std::size_t count = words.size() / 5;
    data.resize(count);
    auto number = [&](std::size_t i) { return fw::StrToInt(std::string(words[i])); };
    for (std::size_t i = 0; i < count; ++i) {
        TsGradPie& p = data[i];
        p.Color1 = static_cast<fw::TColor>(std::max(0, number(5 * i)));
        p.Color2 = static_cast<fw::TColor>(std::max(0, number(5 * i + 1)));
        // Limited to 0..100, so 130 becomes 100; Mode is taken unchecked.
        p.Percent = std::max(0, std::min(100, number(5 * i + 2)));
        p.Mode = number(5 * i + 3);
    }
}

}  // namespace skin
