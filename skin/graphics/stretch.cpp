/*
 * Resizes bitmaps by weighted sums, one direction at a time. For each direction a list per output
 * position names the source positions it reads and their weights; the lists are built once and
 * then used for every line. The horizontal pass fills a work bitmap of the new width and old
 * height, and the vertical pass reads its columns into the destination. One line routine serves
 * both passes, since the distance between neighbouring pixels is a parameter.
 */
#include "skin/graphics/stretch.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/rtl/sysutils.h"

namespace skin {

double FilterWeight(TFilterType Filter, double X, double Offset) {
    switch (Filter) {
        case ftBox:
            // A point midway between two samples sees them at 0.5 and -0.5, both inside the 0.51
            // radius. Leaving out -0.5 makes one of them count, not both.
            return X <= 0.5 && Offset != -0.5 ? 1.0 : 0.0;
        case ftTriangle:
            return 1.0 - X;
        case ftHermite:
            return (2.0 * X - 3.0) * X * X + 1.0;
        case ftBell:
            // The two pieces meet at X = 0.5, where both give 0.5.
            if (X < 0.5) return 0.75 - X * X;
            return (X - 1.5) * (X - 1.5) / 2.0;
        case ftSpline:
            if (X < 1.0) return (X / 2.0 - 1.0) * X * X + 2.0 / 3.0;
            return (2.0 - X) * (2.0 - X) * (2.0 - X) / 6.0;
        case ftLanczos3:
            // The formula below would divide 0 by 0 here; 1 is its limit.
            if (X == 0.0) return 1.0;
            return std::sin(std::numbers::pi * X) * std::sin(X) / (std::numbers::pi * X * X);
        case ftMitchell:
            if (X < 1.0) return (7.0 / 6.0 * X - 2.0) * X * X + 8.0 / 9.0;
            return (-7.0 / 18.0 * X + 2.0) * X * X - 10.0 / 3.0 * X + 16.0 / 9.0;
    }
    return 0.0;
}

namespace {

struct Contribution {
    int Index;
    int Weight;  // 16.16 fixed point
};
using ContributionList = std::vector<Contribution>;

// One list per destination position of a pass from Source to Dest positions.
std::vector<ContributionList> Contributions(int Source, int Dest, TFilterType Filter) {
    const double radius = FilterRadius[static_cast<std::size_t>(Filter)];
    // Shrinking widens the filter so that no source pixel is skipped: 100 to 25 gives 0.25, and a
    // radius of 1 then reaches 4 source pixels each way. Enlarging keeps the filter's own radius.
    const double scale = Source > Dest ? static_cast<double>(Dest) / Source : 1.0;
    const double width = radius / scale;
    std::vector<ContributionList> lists(static_cast<std::size_t>(Dest));
    for (int i = 0; i < Dest; ++i) {
        const double centre = static_cast<double>(i) * Source / Dest;
        const int first = static_cast<int>(std::floor(centre - width));
        const int last = static_cast<int>(std::ceil(centre + width));
        for (int j = first; j <= last; ++j) {
            const double offset = (centre - j) * scale;
            const double x = std::fabs(offset);
            if (!(x < radius)) continue;
            const double w = FilterWeight(Filter, x, offset);
            if (w == 0.0) continue;
            // Positions outside are mirrored. With 10 pixels, -1 reads 1, while 10 reads 9 and 11
            // reads 8: the far edge pixel is repeated, the near one is not.
            int index = j < 0 ? -j : (j >= Source ? 2 * Source - 1 - j : j);
            // A reach wider than the image mirrors past the far edge: keep to the image.
            index = index < 0 ? 0 : (index >= Source ? Source - 1 : index);
            // Multiplying by scale makes up for the larger number of samples: a weight of 1 at
            // scale 0.25 is stored as 16384.
            lists[static_cast<std::size_t>(i)].push_back(
                Contribution{index, static_cast<int>(fw::Round(w * scale * 65536.0))});
        }
    }
    return lists;
}

// Filters with negative weights can push a sum below 0 or above 255, so it is cut before the
// shift. 0xFF0000 is 255 in 16.16; fractions are dropped.
inline std::uint8_t Clip(std::int64_t sum) {
    if (sum < 0) return 0;
    if (sum > 0xFF0000) return 255;
    return static_cast<std::uint8_t>(sum >> 16);
}

// Resamples one line: Count output pixels of Channels bytes, the source read with a step of
// SourceStep bytes between pixels and the output written with DestStep.
void ResampleLine(const std::uint8_t* source, std::ptrdiff_t sourceStep, std::uint8_t* dest,
                  std::ptrdiff_t destStep, const std::vector<ContributionList>& lists, int channels) {
    for (const ContributionList& list : lists) {
        for (int c = 0; c < channels; ++c) {
            std::int64_t sum = 0;
            for (const Contribution& k : list)
                sum += static_cast<std::int64_t>(source[k.Index * sourceStep + c]) * k.Weight;
            dest[c] = Clip(sum);
        }
        dest += destStep;
    }
}

}  // namespace

void Stretch(fw::TBitmap* Source, fw::TBitmap* Destination, int NewWidth, int NewHeight, TFilterType Filter,
             int /*Reserved*/) {
    if (NewHeight == 0 || NewWidth < 0 || NewHeight < 0 || Source == nullptr || Destination == nullptr)
        return;
    const int sw = Source->Width(), sh = Source->Height();
    // Two rows are also what the row distance of the work bitmap needs further down.
    if (sw < 2 || sh < 2) throw fw::Exception("Source bitmap is too small");
    const bool four = Source->PixelFormat() == fw::pf32bit;
    const fw::TPixelFormat format = four ? fw::pf32bit : fw::pf24bit;
    // The caller's source itself changes format, even when the size turns out to be the same.
    if (!four) Source->SetPixelFormat(fw::pf24bit);
    const int channels = four ? 4 : 3;
    if (sw == NewWidth && sh == NewHeight) {
        if (Destination != Source) Destination->Assign(Source);
        return;
    }

    const auto horizontal = Contributions(sw, NewWidth, Filter);
    const auto vertical = Contributions(sh, NewHeight, Filter);

    // The work bitmap holds everything the second pass reads, so Destination may be Source: its
    // old pixels are no longer needed when it is resized.
    fw::TBitmap work;
    work.SetPixelFormat(format);
    work.SetSize(NewWidth, sh);
    if (NewWidth > 0) {
        for (int y = 0; y < sh; ++y)
            ResampleLine(static_cast<const std::uint8_t*>(Source->ScanLine(y)), channels,
                         static_cast<std::uint8_t*>(work.ScanLine(y)), channels, horizontal, channels);
    }

    Destination->SetPixelFormat(format);
    Destination->SetSize(NewWidth, NewHeight);
    if (NewWidth == 0) return;
    // Rows may be stored bottom-up: the distance between rows comes from two scan lines.
    const auto* work0 = static_cast<const std::uint8_t*>(work.ScanLine(0));
    const std::ptrdiff_t workStep = static_cast<const std::uint8_t*>(work.ScanLine(1)) - work0;
    auto* dest0 = static_cast<std::uint8_t*>(Destination->ScanLine(0));
    // A single row has no second scan line to measure, and a step of 0 does no harm because each
    // column writes one pixel.
    const std::ptrdiff_t destStep =
        NewHeight > 1 ? static_cast<std::uint8_t*>(Destination->ScanLine(1)) - dest0 : 0;
    for (int x = 0; x < NewWidth; ++x)
        ResampleLine(work0 + static_cast<std::ptrdiff_t>(x) * channels, workStep,
                     dest0 + static_cast<std::ptrdiff_t>(x) * channels, destStep, vertical, channels);
}

}  // namespace skin
