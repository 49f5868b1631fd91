/*
 * Both public fills hand their rectangles to one helper, which paints them with a single temporary
 * brush.
 */
#include "skin/core/dc_fills.h"

#include <initializer_list>

#include "platform/gdi/gdi.h"

namespace skin {

namespace {

// Fills the rectangles with one solid brush of the colour, the device context's state kept.
void FillRects(win::HDC DC, std::initializer_list<win::RECT> rects, fw::TColor Color) {
    const int saved = win::SaveDC(DC);
    win::HBRUSH brush = win::CreateSolidBrush(fw::ColorToRGB(Color));
    for (const win::RECT& r : rects) win::FillRect(DC, &r, brush);
    // FillRect takes the brush as an argument, so it is never selected into DC and can be deleted
    // before the restore.
    win::DeleteObject(brush);
    win::RestoreDC(DC, saved);
}

}  // namespace

void FillDC(win::HDC DC, const win::RECT& R, fw::TColor Color) {
    FillRects(DC, {R}, Color);
}

void FillDCBorder(win::HDC DC, const win::RECT& R, int wl, int wt, int wr, int wb, fw::TColor Color) {
    // The strips meet without overlapping: for R (0,0,100,50) and widths of 2 they are
    // (0,0,100,2), (0,2,2,50), (2,48,100,50) and (98,2,100,48).
    FillRects(
        DC,
        {win::RECT{R.left, R.top, R.right, R.top + wt}, win::RECT{R.left, R.top + wt, R.left + wl, R.bottom},
         win::RECT{R.left + wl, R.bottom - wb, R.right, R.bottom},
         win::RECT{R.right - wr, R.top + wt, R.right, R.bottom - wb}},
        Color);
}

}  // namespace skin
