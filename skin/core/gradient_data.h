// The gradients of skin sections as the skin describes them: the text form
// ("colour1;colour2;percent;mode;reserved;...") and its parsed stops. Painting them is in
// skin/graphics/gradients.h.
#pragma once

#include <string>
#include <vector>

#include "framework/graphics/colors.h"

namespace skin {

/// One stop: the mode of the first stop decides the kind of the whole gradient (0 bands from top to
/// bottom, 1 bands from left to right, 2 four-corner triangles).
struct TsGradPie {
    fw::TColor Color1 = 0;  ///< The colour at the stop's start.
    fw::TColor Color2 = 0;  ///< The colour at the stop's end.
    int Percent = 0;        ///< Share of the rectangle this stop covers, 0..100.
    int Mode = 0;  ///< 0 bands from top to bottom, 1 bands from left to right, 2 four-corner triangles.
    /// True when both stops are equal.
    friend bool operator==(const TsGradPie&, const TsGradPie&) = default;
};
/// The parsed stops of a gradient, in order.
using TsGradArray = std::vector<TsGradPie>;

/// Parses a gradient text: five ";"-separated words per stop (the fifth is unused); words that do
/// not complete a stop are ignored. A word that is not a number raises EConvertError.
void PrepareGradArray(const std::string& text, TsGradArray& data);

}  // namespace skin
