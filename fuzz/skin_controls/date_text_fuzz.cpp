// Feeds arbitrary formats and texts to the date parser: the first byte picks the date separator,
// a line break divides the format from the text. A date it accepts must be a whole, valid date.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/rtl/sysutils.h"
#include "skin/controls/date_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static const char separators[] = {'/', '.', '-', ' '};
    fw::FormatSettings.DateSeparator = separators[data[0] & 3];
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t brk = input.find('\n');
    const std::string format = brk == std::string::npos ? "dd/mm/yyyy" : input.substr(0, brk);
    const std::string text = brk == std::string::npos ? input : input.substr(brk + 1);
    fw::TDateTime date = -1;
    if (skin::InternalStrToDate(format, text, date)) {
        if (text.empty() ? date != skin::NullDate : (!skin::ValidDate(date) || date != std::floor(date)))
            std::abort();
    } else if (date != -1) {
        std::abort();
    }
    for (int pos : {0, 1, 2, 7}) {
        int p = pos, d = 0, m = 0, y = 0;
        skin::ScanDate(text, format, p, d, m, y);
    }
    return 0;
}
