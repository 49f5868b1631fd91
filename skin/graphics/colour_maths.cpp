/*
 * Tests for layered-window support and changes the saturation or hue of single pixels. The two
 * colour routines compute in floating point and send each new channel through Channel, which
 * rounds and limits it. Alpha is passed on untouched.
 */
#include "skin/graphics/colour_maths.h"

#include <algorithm>
#include <cmath>

#include "platform/sys/optional_entries.h"

namespace skin {

bool mvLayered() {
    win::HMODULE user32 = win::GetModuleHandleA("user32.dll");
    if (user32 == nullptr) user32 = win::LoadLibraryA("user32.dll");
    return user32 != nullptr && win::GetProcAddress(user32, "UpdateLayeredWindow") != nullptr;
}

namespace {

inline double Clamp(double v) { return std::clamp(v, 0.0, 255.0); }
// The limit must come before the cast, since converting a double outside the byte range is
// undefined.
inline std::uint8_t Channel(double v) { return static_cast<std::uint8_t>(Clamp(std::nearbyint(v))); }

}  // namespace

TsColor_ ChangeSaturation(int Delta, TsColor_ Color) {
    if (Delta == 0)
        return Color;
    const double mean = (Color.R + Color.G + Color.B) / 3.0;
    // With Delta 50 the channels 200, 100, 60 (mean 120) become 240, 90, 30: each distance from
    // the mean grows by half.
    auto change = [&](std::uint8_t c) { return Channel(c - (mean - c) * Delta / 100.0); };
    return TsColor_{change(Color.B), change(Color.G), change(Color.R), Color.A};
}

TsColor_ ChangeHue(int Delta, TsColor_ Color) {
    const int r = Color.R, g = Color.G, b = Color.B;
    const int max = std::max({r, g, b}), min = std::min({r, g, b});
    const int delta = max - min;
    // A grey has no hue, and its zero delta would be a divisor below.
    if (max == 0 || delta == 0) {
        Color.R = static_cast<std::uint8_t>(max);
        return Color;
    }
    const double s = static_cast<double>(delta) / max;
    double h;
    if (r == max)
        h = (g - b) * 60.0 / delta;
    else if (g == max)
        h = 120 + (b - r) * 60.0 / delta;
    else
        h = 240 + (r - g) * 60.0 / delta;
    if (h < 0)
        h += 360;
    // The remainder keeps the sign of a negative sum, hence the correction that follows; hue ends
    // in 0..359 and the sector in 0..5.
    int hue = static_cast<int>(std::nearbyint(h + Delta)) % 360;
    if (hue < 0)
        hue += 360;
    const double v = max;
    const double sector = hue / 60.0;
    const int i = static_cast<int>(sector);
    const double f = sector - i;
    const double p = Clamp(v * (1 - s)), q = Clamp(v * (1 - f * s)), t = Clamp(v * (1 - (1 - f) * s));
    double nr, ng, nb;
    // Red 200, green 100, blue 50 has hue 20; turned by 120 it lands in sector 2 with p 50 and t
    // 100, giving 50, 200, 100.
    switch (i) {
        case 0: nr = v, ng = t, nb = p; break;
        case 1: nr = q, ng = v, nb = p; break;
        case 2: nr = p, ng = v, nb = t; break;
        case 3: nr = p, ng = q, nb = v; break;
        case 4: nr = t, ng = p, nb = v; break;
        default: nr = v, ng = p, nb = q; break;
    }
    return TsColor_{Channel(nb), Channel(ng), Channel(nr), Color.A};
}

}  // namespace skin
