// The separable resampler: a bitmap scaled to a new size through one of seven filters, a horizontal
// pass into a work bitmap and then a vertical pass, with 16.16 fixed-point weights.
#pragma once

#include <array>

namespace fw {
class TBitmap;
}

namespace skin {

/// The filters of the resampler.
enum TFilterType { ftBox, ftTriangle, ftHermite, ftBell, ftSpline, ftLanczos3, ftMitchell };

/// Support radius of each filter (the box's is 0.51, a little over half a pixel).
inline constexpr std::array<float, 7> FilterRadius{0.51f, 1.0f, 1.0f, 1.5f, 2.0f, 3.0f, 2.0f};

/// The weight of a filter at distance X >= 0 (below the radius); Offset is the signed distance,
/// which only the box filter looks at (it leaves out the sample at -0.5).
double FilterWeight(TFilterType Filter, double X, double Offset);

/// Scales Source into Destination at NewWidth x NewHeight. A pf32bit source is resampled with its
/// four bytes into a pf32bit result; any other source is switched to pf24bit first and resampled
/// with three. Each channel is the sum of source byte x weight over the filter's reach (weights not
/// normalised), cut to 0..255. Nothing happens for NewHeight 0 or a negative size; a source under
/// 2 x 2 pixels raises fw::Exception "Source bitmap is too small". The same size copies the source.
/// Destination may be Source.
void Stretch(fw::TBitmap* Source, fw::TBitmap* Destination, int NewWidth, int NewHeight, TFilterType Filter,
             int Reserved = 0);

}  // namespace skin
