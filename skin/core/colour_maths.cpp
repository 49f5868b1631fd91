#include "skin/core/colour_maths.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/graphics/graphics.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/rect.h"
#include "platform/sys/optional_entries.h"
#include "skin/core/consts.h"

namespace skin {

bool mvLayered() {
    // Asked several times a frame: looked up again only when the entries changed.
    thread_local std::uint64_t seen = ~std::uint64_t{0};
    thread_local bool layered = false;
    const std::uint64_t now = win::optional::Version();
    if (now != seen) {
        layered = win::GetProcAddress(win::GetModuleHandleA("user32.dll"), "UpdateLayeredWindow") != nullptr;
        seen = now;
    }
    return layered;
}

namespace {

// A real value as a channel: rounded (ties to even) and limited to 0..255; NaN gives 0.
inline std::uint8_t Channel(double v) {
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<std::uint8_t>(std::nearbyint(v));
}
inline double Clamp(double v) {
    return v > 0 ? std::min(v, 255.0) : 0.0;
}

inline std::uint8_t ChannelByte(std::uint32_t c, int shift) {
    return static_cast<std::uint8_t>(c >> shift);
}
inline fw::TColor WithChannels(fw::TColor top, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return (top & 0xFF000000u) | r | static_cast<fw::TColor>(g) << 8 | static_cast<fw::TColor>(b) << 16;
}

// Channels pushed away from (Delta > 0) or toward (Delta < 0) their mean; red, green and blue are
// treated alike.
// c - (mean - c) * Delta / 100 is worked out as (300 c + (3 c - sum) * Delta) / 300: one division
// of exact integers, so a result that is exactly half-way rounds to even.
void Saturate(int Delta, std::uint8_t& a, std::uint8_t& b, std::uint8_t& c) {
    const long long sum = a + b + c;
    auto change = [&](std::uint8_t x) {
        return Channel(static_cast<double>(300LL * x + (3LL * x - sum) * Delta) / 300);
    };
    a = change(a), b = change(b), c = change(c);
}

// Hue in degrees (0 <= h < 360) of a coloured triple with the given largest channel and spread.
double Hue(double r, double g, double b, double max, double delta) {
    double h;
    if (r == max)
        h = (g - b) * 60 / delta;
    else if (g == max)
        h = 120 + (b - r) * 60 / delta;
    else
        h = 240 + (r - g) * 60 / delta;
    return h < 0 ? h + 360 : h;
}

// The six-sector reconstruction: sector i (0..5) of the hue with the value v and the three
// intermediate levels p, q, t.
template <typename T>
void Sector(int i, T v, T p, T q, T t, T& r, T& g, T& b) {
    switch (i) {
        case 0:
            r = v, g = t, b = p;
            break;
        case 1:
            r = q, g = v, b = p;
            break;
        case 2:
            r = p, g = v, b = t;
            break;
        case 3:
            r = p, g = q, b = v;
            break;
        case 4:
            r = t, g = p, b = v;
            break;
        default:
            r = v, g = p, b = q;
            break;
    }
}

// Degrees wrapped into 0 <= h < 360.
double WrapDegrees(double h) {
    h = std::fmod(h, 360.0);
    if (h < 0) h += 360;
    return h >= 360 ? 0 : h;  // a tiny negative angle plus 360 may round up to 360
}

// Applies a pixel change to every pixel of a 32-bit bitmap but the key colour and greys.
template <class F>
void TintColoured(fw::TBitmap* Bitmap, F&& change) {
    if (Bitmap == nullptr || Bitmap->PixelFormat() != fw::pf32bit) return;
    for (int y = 0; y < Bitmap->Height(); ++y) {
        auto* p = static_cast<std::uint8_t*>(Bitmap->ScanLine(y));
        for (int x = 0; x < Bitmap->Width(); ++x, p += 4) {
            std::uint32_t value;
            std::memcpy(&value, p, 4);
            if (value == sFuchsia || (p[0] == p[1] && p[1] == p[2])) continue;
            value = change(TsColor_::FromC(value)).C();
            std::memcpy(p, &value, 4);
        }
    }
}

}  // namespace

// ---- Mixing ----

fw::TColor ChangeColor(fw::TColor First, fw::TColor Second, double Factor) {
    auto channel = [Factor](std::uint8_t c1, std::uint8_t c2) { return Channel(c1 - (c1 - c2) * Factor); };
    return WithChannels(0, channel(ChannelByte(First, 0), ChannelByte(Second, 0)),
                        channel(ChannelByte(First, 8), ChannelByte(Second, 8)),
                        channel(ChannelByte(First, 16), ChannelByte(Second, 16)));
}

TsColor AverageColor(TsColor First, TsColor Second) {
    auto average = [](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>((a * 127 + b * 129) >> 8);
    };
    return TsColor{average(First.R, Second.R), average(First.G, Second.G), average(First.B, Second.B), 0};
}

fw::TColor AverageColor(fw::TColor First, fw::TColor Second) {
    return AverageColor(TsColor::FromC(First), TsColor::FromC(Second)).C();
}

fw::TColor MixColors(fw::TColor First, fw::TColor Second, double Weight) {
    auto channel = [Weight](std::uint8_t c1, std::uint8_t c2) {
        return Channel(c1 * Weight + c2 * (1.0 - Weight));
    };
    return WithChannels(First, channel(ChannelByte(First, 0), ChannelByte(Second, 0)),
                        channel(ChannelByte(First, 8), ChannelByte(Second, 8)),
                        channel(ChannelByte(First, 16), ChannelByte(Second, 16)));
}

double ContrastRatio(fw::TColor First, fw::TColor Second) {
    auto luminance = [](fw::TColor c) {
        const std::uint32_t rgb = static_cast<std::uint32_t>(fw::ColorToRGB(c));
        auto linear = [](std::uint32_t byte) {
            const double v = static_cast<double>(byte & 0xFFu) / 255.0;
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(rgb) + 0.7152 * linear(rgb >> 8) + 0.0722 * linear(rgb >> 16);
    };
    const double a = luminance(First), b = luminance(Second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

fw::TColor LegibleOver(fw::TColor Text, fw::TColor Background, double MinContrast) {
    const fw::TColor text = fw::ColorToRGB(Text), back = fw::ColorToRGB(Background);
    if (ContrastRatio(text, back) >= MinContrast) return text;
    // Toward the end that lies further from the background.
    const fw::TColor end =
        ContrastRatio(back, fw::clBlack) >= ContrastRatio(back, fw::clWhite) ? fw::clBlack : fw::clWhite;
    constexpr int kSteps = 64;
    for (int i = 1; i < kSteps; ++i) {
        const fw::TColor mixed = MixColors(end, text, static_cast<double>(i) / kSteps);
        if (ContrastRatio(mixed, back) >= MinContrast) return mixed;
    }
    return end;
}

// ---- Brightness, saturation, hue ----

fw::TColor ChangeBrightness(fw::TColor Color, int Delta) {
    if (Delta == 0) return Color;
    auto change = [&](std::uint8_t c) {
        const double moved = Delta > 0 ? c + static_cast<double>(Delta) * (255 - c) / 100
                                       : c + static_cast<double>(Delta) * c / 100;
        return Channel(moved);
    };
    return WithChannels(Color, change(ChannelByte(Color, 0)), change(ChannelByte(Color, 8)),
                        change(ChannelByte(Color, 16)));
}

TsColor_ ChangeSaturation(int Delta, TsColor_ Color) {
    if (Delta != 0) Saturate(Delta, Color.R, Color.G, Color.B);
    return Color;
}

fw::TColor ChangeSaturation(fw::TColor Color, int Delta) {
    if (Delta == 0) return Color;
    std::uint8_t r = ChannelByte(Color, 0), g = ChannelByte(Color, 8), b = ChannelByte(Color, 16);
    Saturate(Delta, r, g, b);
    return WithChannels(Color, r, g, b);
}

TsColor_ ChangeHue(int Delta, TsColor_ Color) {
    // No rotation (or whole turns) leaves the pixel as it is; rebuilding it from a hue rounded to
    // whole degrees could move a channel by one.
    if (Delta % 360 == 0) return Color;
    const int r = Color.R, g = Color.G, b = Color.B;
    const int max = std::max({r, g, b}), min = std::min({r, g, b});
    const int delta = max - min;
    if (max == 0 || delta == 0) {
        Color.R = static_cast<std::uint8_t>(max);
        return Color;
    }
    const double h = Hue(r, g, b, max, delta);
    // Whole turns dropped first (an even number of degrees, so ties round the same way): any Delta
    // stays in range.
    int hue = static_cast<int>(std::nearbyint(h + Delta % 360)) % 360;
    if (hue < 0) hue += 360;
    // With f the fraction of the sector: v (1 - s) = min, v (1 - f s) = max - f delta and
    // v (1 - (1 - f) s) = min + f delta; f delta is one division of exact integers, so half-way
    // results are exact and round to even.
    const int i = hue / 60;
    const double fDelta = static_cast<double>((hue % 60) * delta) / 60;
    const double v = max, p = min, q = max - fDelta, t = min + fDelta;
    double nr, ng, nb;
    Sector(i, v, p, q, t, nr, ng, nb);
    return TsColor_{Channel(nb), Channel(ng), Channel(nr), Color.A};
}

fw::TColor ChangeHue(int Delta, fw::TColor Color) {
    if (Delta == 0) return Color;
    const auto swapped = static_cast<fw::TColor>(SwapInteger(static_cast<int>(Color)));
    return static_cast<fw::TColor>(
        SwapInteger(static_cast<int>(ChangeHue(Delta, TsColor_::FromC(swapped)).C())));
}

void ChangeBmpHUE(fw::TBitmap* Bitmap, int Delta) {
    TintColoured(Bitmap, [&](TsColor_ c) { return ChangeHue(Delta, c); });
}

void ChangeBmpSaturation(fw::TBitmap* Bitmap, int Delta) {
    TintColoured(Bitmap, [&](TsColor_ c) { return ChangeSaturation(Delta, c); });
}

int SwapInteger(int Value) {
    const auto v = static_cast<std::uint32_t>(Value);
    return static_cast<int>((v & 0xFF00FF00u) | (v & 0xFFu) << 16 | (v >> 16 & 0xFFu));
}

// ---- RGB <-> HSV ----

fw::TColor Hsv2Rgb(double H, double S, double V) {
    if (!std::isfinite(S)) S = 0;
    if (!std::isfinite(V)) V = 0;
    if (S == 0 || !std::isfinite(H)) {
        const std::uint8_t grey = Channel(V * 255);
        return WithChannels(0, grey, grey, grey);
    }
    const double h = WrapDegrees(H) / 60;
    const double v = V * 255;
    const int i = static_cast<int>(h);
    const double f = h - i;
    const double p = Clamp(v * (1 - S)), q = Clamp(v * (1 - S * f)), t = Clamp(v * (1 - S * (1 - f)));
    double r, g, b;
    Sector(i, v, p, q, t, r, g, b);
    return WithChannels(0, Channel(r), Channel(g), Channel(b));
}

TsHSV Rgb2Hsv(TsColor Color) {
    const int r = Color.R, g = Color.G, b = Color.B;
    const int max = std::max({r, g, b}), min = std::min({r, g, b});
    TsHSV result;
    result.v = max / 255.0;
    if (max == 0 || max == min) return result;
    result.s = static_cast<double>(max - min) / max;
    result.h = static_cast<std::int32_t>(std::nearbyint(Hue(r, g, b, max, max - min))) % 360;
    return result;
}

void HSVtoRGB(double H, double S, double V, double& R, double& G, double& B) {
    if (!std::isfinite(H) || !std::isfinite(S) || std::fabs(S - 0.0001) <= 0.0001) {
        R = G = B = V;
        return;
    }
    const double h = WrapDegrees(H) / 60;
    const int i = static_cast<int>(h);
    const double f = h - i;
    Sector(i, V, V * (1 - S), V * (1 - S * f), V * (1 - S * (1 - f)), R, G, B);
}

void RGBToHSV(double R, double G, double B, double& H, double& S, double& V) {
    V = std::max({R, G, B});
    const double delta = V - std::min({R, G, B});
    S = V != 0 ? delta / V : 0;
    if (S != 0 && delta != 0) H = Hue(R, G, B, V, delta);
}

// ---- Glyphs ----

void DrawColorArrow(fw::TBitmap* Bitmap, fw::TColor Color) {
    if (Bitmap == nullptr) return;
    const int w = Bitmap->Width(), h = Bitmap->Height();
    fw::TCanvas* canvas = Bitmap->Canvas();
    auto put = [&](int x, int y) {
        if (x >= 0 && x < w && y >= 0 && y < h) canvas->SetPixel(x, y, Color);
    };
    for (int i = 0; i <= 3; ++i) {
        const int y = (h - 3) / 2 + i;
        for (int x = (w - 6) / 2 + i, n = 0; n < 4 - i; ++x, ++n) {
            put(x, y);
            put(w - x, y);
        }
    }
}

}  // namespace skin
