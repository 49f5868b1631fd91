/*
 * Turns a parsed list of colour stops into pixels of a bitmap, plain or mixed with a tiled
 * texture. The mode of the first stop decides for the whole list: bands stacked top to bottom,
 * bands side by side, or triangles meeting in the centre. For the two band modes, helpers split
 * the clipped area by the stops' percentages and Ramp computes the 32-bit values that the painters
 * write into the scan lines. The triangle mode goes through the system's GradientFill instead; its
 * module, entry and start-up count are file-wide state, bound on first use if no start-up came
 * before.
 */
#include "skin/graphics/gradients.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/graphics/graphics.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/optional_entries.h"
#include "skin/core/fast32.h"
#include "skin/core/utils.h"

namespace skin {

namespace {

// Start-ups not yet matched by a shutdown. The module is loaded when this leaves 0 and freed when
// it returns to 0; the two pointers below can stay null in between if loading failed.
int g_gradientStartCount = 0;
win::HMODULE g_msimg32 = nullptr;
win::PFN_GradientFill g_gradientFill = nullptr;

// Builds 0xAARRGGBB with alpha 255. Ramp adds its steps up in floating point, so an end value can
// land slightly outside 0..255; the clamp keeps it from spilling into the next channel.
inline std::uint32_t PackPixel(double r, double g, double b) {
    auto channel = [](double v) {
        return static_cast<std::uint32_t>(std::clamp(std::nearbyint(v), 0.0, 255.0));
    };
    return 0xFF000000u | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

// The n + 1 pixel values of a ramp from c1 to c2 in n steps (each channel grows by (c2 - c1) / n).
void Ramp(fw::TColor c1, fw::TColor c2, int n, std::vector<std::uint32_t>& out) {
    out.resize(static_cast<std::size_t>(n) + 1);
    if ((c1 & 0xFFFFFF) == (c2 & 0xFFFFFF)) {
        std::fill(out.begin(), out.end(), CorrectColor32(SwapColor(c1 & 0xFFFFFF)));
        return;
    }
    // A TColor holds red in its low byte, the pixels hold it in bits 16 to 23. From black to
    // 0x0000FF in 2 steps red runs 0, 127.5, 255 and the tie rounds to even, giving 0xFF000000,
    // 0xFF800000, 0xFFFF0000. n must be at least 1 because the steps divide by it.
    double r = c1 & 0xFF, g = (c1 >> 8) & 0xFF, b = (c1 >> 16) & 0xFF;
    const double dr = (static_cast<double>(c2 & 0xFF) - r) / n;
    const double dg = (static_cast<double>((c2 >> 8) & 0xFF) - g) / n;
    const double db = (static_cast<double>((c2 >> 16) & 0xFF) - b) / n;
    for (int i = 0; i <= n; ++i, r += dr, g += dg, b += db)
        out[static_cast<std::size_t>(i)] = PackPixel(r, g, b);
}

std::uint8_t* Row(fw::TBitmap* bitmap, int y) {
    return static_cast<std::uint8_t*>(bitmap->ScanLine(y));
}

// R clipped to the bitmap; false when nothing is left.
bool ClipToBitmap(fw::TBitmap* bitmap, win::RECT& r) {
    r.right = std::min<win::LONG>(r.right, bitmap->Width());
    r.bottom = std::min<win::LONG>(r.bottom, bitmap->Height());
    r.left = std::max<win::LONG>(r.left, 0);
    r.top = std::max<win::LONG>(r.top, 0);
    return r.right > r.left && r.bottom > r.top;
}

// Calls band(start, n, stop) for every band of mode 0 (rows start..start + n).
template <class Band>
void VerticalBands(const win::RECT& r, const TsGradArray& data, int offsetY, Band band) {
    // Neighbouring bands share a row: each reports n + 1 rows, and the later one paints over the
    // shared one. With rows 0 to 99, no offset and two stops of 50 percent, the bands are rows 0
    // to 50 and 50 to 99.
    const int last = r.bottom - 1;
    int y = r.top + offsetY;
    for (std::size_t i = 0; i < data.size(); ++i) {
        const int start = y;
        // offsetY counts twice: it moves the first start and is added to the height that the
        // percentages are taken of.
        y = (r.bottom - r.top + offsetY) * data[i].Percent / 100 + start;
        // The last stop runs to the bottom row whatever its percentage, so percentages short of
        // 100 leave no gap; earlier stops are cut at that row.
        y = i + 1 == data.size() ? last : std::min(y, last);
        if (y - start > 0)
            band(start, y - start, data[i]);
        else if (y >= last)
            break;
    }
}

// The gradient of mode 1 for columns r.left .. r.right - 1 (pixel values, index 0 = r.left).
std::vector<std::uint32_t> HorizontalRow(const win::RECT& r, const TsGradArray& data) {
    // 0 marks a column that no band reached. Painted values carry alpha 255, so even black differs
    // from it.
    std::vector<std::uint32_t> row(static_cast<std::size_t>(r.right - r.left), 0);
    std::vector<std::uint32_t> ramp;
    const double step = (r.right - r.left) / 100.0;
    const int last = r.right - 1;
    int x = r.left;
    for (std::size_t i = 0; i < data.size(); ++i) {
        const int start = x;
        // Rounds to nearest where VerticalBands truncates: 15 percent of 50 columns from column 0
        // is 7.5 and ends at 8, while 50 rows would give 7.
        x = static_cast<int>(std::nearbyint(data[i].Percent * step + start));
        x = i + 1 == data.size() ? last : std::min(x, last);
        if (x - start > 0) {
            Ramp(data[i].Color1, data[i].Color2, x - start, ramp);
            for (int c = start; c <= x; ++c)
                if (c >= r.left && c <= last)
                    row[static_cast<std::size_t>(c - r.left)] = ramp[static_cast<std::size_t>(c - start)];
        } else if (x >= last) {
            break;
        }
    }
    return row;
}

// A use before any start-up performs one and takes a count like any other. The result is null when
// the module or the entry is missing.
win::PFN_GradientFill GradientFillEntry() {
    if (g_gradientStartCount == 0) GradientUnitStartup();
    return g_gradientFill;
}

}  // namespace

void GradientUnitStartup() {
    // Only the first call loads. A failed load still counts, so it is not tried again until the
    // count has gone back to 0.
    if (g_gradientStartCount++ != 0) return;
    g_msimg32 = win::LoadLibraryA("msimg32.dll");
    if (g_msimg32 != nullptr)
        g_gradientFill =
            reinterpret_cast<win::PFN_GradientFill>(win::GetProcAddress(g_msimg32, "GradientFill"));
}

void GradientUnitShutdown() {
    // Surplus calls are ignored, which keeps the count from going negative. The entry is cleared
    // with the module because it points into it.
    if (g_gradientStartCount == 0 || --g_gradientStartCount != 0) return;
    if (g_msimg32 != nullptr) win::FreeLibrary(g_msimg32);
    g_msimg32 = nullptr;
    g_gradientFill = nullptr;
}

void PaintGrad(fw::TBitmap* bitmap, const win::RECT& rect, const std::string& text) {
    TsGradArray data;
    PrepareGradArray(text, data);
    PaintGrad(bitmap, rect, data, 0, 0);
}

void PaintGrad(fw::TBitmap* bitmap, const win::RECT& rect, const TsGradArray& data, int /*offsetX*/,
               int offsetY) {
    if (bitmap == nullptr || rect.right <= rect.left || rect.bottom <= rect.top || data.empty()) return;
    win::RECT r = rect;
    // Clipping comes before the bands are measured, so percentages refer to the visible part: an
    // area 200 rows tall on a bitmap of 100 rows shows the whole gradient in those 100.
    if (!ClipToBitmap(bitmap, r)) return;
    const int width = r.right - r.left;
    // The band painters write 32-bit pixels; other formats are left alone.
    const bool pixels32 = bitmap->PixelFormat() == fw::pf32bit;
    // Mode 2 may pass in other formats because GDI does its drawing.
    if (!pixels32 && data[0].Mode != 2) return;
    switch (data[0].Mode) {
        case 0: {
            std::vector<std::uint32_t> ramp;
            VerticalBands(r, data, offsetY, [&](int start, int n, const TsGradPie& stop) {
                Ramp(stop.Color1, stop.Color2, n, ramp);
                for (int j = 0; j <= n; ++j) {
                    const int y = start + j;
                    // offsetY can start a band above r or push it below, so each row is checked
                    // before its scan line is fetched.
                    if (y >= r.top && y < r.bottom)
                        FillLongword(Row(bitmap, y) + static_cast<std::ptrdiff_t>(r.left) * 4, width,
                                     ramp[static_cast<std::size_t>(j)]);
                }
            });
            break;
        }
        case 1: {
            const std::vector<std::uint32_t> row = HorizontalRow(r, data);
            const int lastColumn = r.right - 1;
            // Columns after the last band (none when the last stop reaches the right edge) keep
            // their pixels, as in every row.
            int painted = 0;
            for (int c = r.left; c <= lastColumn; ++c)
                if (row[static_cast<std::size_t>(c - r.left)] != 0) painted = c - r.left + 1;
            for (int y = r.top; y < r.bottom; ++y) {
                std::uint8_t* p = Row(bitmap, y) + static_cast<std::ptrdiff_t>(r.left) * 4;
                for (int i = 0; i < painted; ++i)
                    if (row[static_cast<std::size_t>(i)] != 0)
                        std::memcpy(p + 4 * i, &row[static_cast<std::size_t>(i)], 4);
            }
            break;
        }
        case 2: {
            const win::PFN_GradientFill fill = GradientFillEntry();
            if (fill == nullptr) return;
            win::TRIVERTEX v[5];
            // Vertex 1 is the centre and the others are the corners clockwise from top-left. All
            // four triangles below share the centre.
            const win::POINT corners[5] = {{r.left, r.top},
                                           {r.left + width / 2, r.top + (r.bottom - r.top) / 2},
                                           {r.right, r.top},
                                           {r.right, r.bottom},
                                           {r.left, r.bottom}};
            fw::TColor color = data[0].Color1;
            // Vertices take Color1 of the stops in order, and when stops run out the last colour
            // repeats: with two stops, the top-left corner gets the first and the other four
            // points the second. Color2 and Percent play no part.
            for (int k = 0; k < 5; ++k) {
                if (static_cast<std::size_t>(k) < data.size())
                    color = data[static_cast<std::size_t>(k)].Color1;
                v[k].x = corners[k].x;
                v[k].y = corners[k].y;
                // GradientFill wants 16-bit channels, so the byte moves to the high half: 0xFF
                // becomes 0xFF00.
                v[k].Red = static_cast<win::COLOR16>((color & 0xFF) << 8);
                v[k].Green = static_cast<win::COLOR16>(((color >> 8) & 0xFF) << 8);
                v[k].Blue = static_cast<win::COLOR16>(((color >> 16) & 0xFF) << 8);
                v[k].Alpha = 0xFF00;
            }
            win::GRADIENT_TRIANGLE triangles[4] = {{0, 1, 2}, {1, 2, 3}, {0, 1, 4}, {4, 1, 3}};
            fill(bitmap->Canvas()->Handle(), v, 5, triangles, 4, win::GRADIENT_FILL_TRIANGLE);
            break;
        }
        default:
            break;
    }
}

void PaintGradTxt(fw::TBitmap* bitmap, const win::RECT& rect, const TsGradArray& data, fw::TBitmap* texture,
                  const win::RECT& textureRect, int textureWeight) {
    if (bitmap == nullptr || texture == nullptr || rect.right <= rect.left || rect.bottom <= rect.top ||
        data.empty())
        return;
    win::RECT r = rect;
    if (bitmap->PixelFormat() != fw::pf32bit || !ClipToBitmap(bitmap, r)) return;
    win::RECT tr = textureRect;
    if (tr.right <= tr.left || tr.bottom <= tr.top) tr = win::RECT{0, 0, texture->Width(), texture->Height()};
    const int tw =
        std::min(std::max(0, static_cast<int>(tr.right - tr.left)), texture->Width() - 1 - tr.left);
    const int th =
        std::min(std::max(0, static_cast<int>(tr.bottom - tr.top)), texture->Height() - 1 - tr.top);
    if (tw <= 0 || th <= 0 || tr.left < 0 || tr.top < 0) return;
    const bool texture32 = texture->PixelFormat() == fw::pf32bit;
    // Tiles are anchored at the bitmap's origin, not at r, so areas painted separately line up.
    // With tw 10 and tr.left 5, column 23 reads texture column 3 + 5 = 8. Clipping has made x and
    // y non-negative, as the remainder needs.
    auto texel = [&](int x, int y, std::uint8_t bgr[3]) {
        const int tx = x % tw + tr.left, ty = y % th + tr.top;
        if (texture32) {
            const std::uint8_t* p = Row(texture, ty) + static_cast<std::ptrdiff_t>(tx) * 4;
            bgr[0] = p[0], bgr[1] = p[1], bgr[2] = p[2];
        } else {
            const fw::TColor c = texture->Canvas()->Pixel(tx, ty);
            bgr[0] = static_cast<std::uint8_t>(c >> 16), bgr[1] = static_cast<std::uint8_t>(c >> 8),
            bgr[2] = static_cast<std::uint8_t>(c);
        }
    };
    // One row of the bitmap: gradient pixel values mixed with the row's texture pixels.
    auto mixRow = [&](int y, const std::uint32_t* gradient) {
        // Reads only the gradient and the texture, not the old pixels, so mixing a shared band row
        // a second time replaces the first result.
        std::uint8_t* p = Row(bitmap, y) + static_cast<std::ptrdiff_t>(r.left) * 4;
        for (int x = r.left; x < r.right; ++x, p += 4) {
            const std::uint32_t g = gradient[x - r.left];
            std::uint8_t t[3];
            texel(x, y, t);
            p[0] = MixByte(g & 0xFF, t[0], textureWeight);
            p[1] = MixByte((g >> 8) & 0xFF, t[1], textureWeight);
            p[2] = MixByte((g >> 16) & 0xFF, t[2], textureWeight);
            p[3] = 255;
        }
    };
    const std::size_t width = static_cast<std::size_t>(r.right - r.left);
    switch (data[0].Mode) {
        case 0: {
            std::vector<std::uint32_t> ramp, line(width);
            VerticalBands(r, data, 0, [&](int start, int n, const TsGradPie& stop) {
                Ramp(stop.Color1, stop.Color2, n, ramp);
                for (int j = 0; j <= n; ++j) {
                    const int y = start + j;
                    if (y < r.top || y >= r.bottom) continue;
                    // The whole row has one colour in this mode; spreading it over a line lets
                    // mixRow serve both modes.
                    std::fill(line.begin(), line.end(), ramp[static_cast<std::size_t>(j)]);
                    mixRow(y, line.data());
                }
            });
            break;
        }
        case 1: {
            const std::vector<std::uint32_t> row = HorizontalRow(r, data);
            for (int y = r.top; y < r.bottom; ++y) mixRow(y, row.data());
            break;
        }
        default:
            break;
    }
}

}  // namespace skin
