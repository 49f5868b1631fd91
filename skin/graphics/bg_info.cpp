// Window regions from masks.
#include "skin/graphics/bg_info.h"

#include <algorithm>
#include <cstdint>

#include "framework/graphics/graphics.h"
#include "platform/gdi/gdi.h"
#include "skin/core/fast32.h"
#include "skin/core/skin_arrays.h"
#include "skin/graphics/mask_paint.h"
#include "skin/graphics/scanline.h"

namespace skin {

// Scans each row from left to right, with start holding the first column of the open run, or -1
// when none is open. Runs are appended, so what the list already holds stays; a bitmap that is not
// 32-bit adds nothing.
void AddRgnBmp(TAOR& Runs, fw::TBitmap* Bitmap, std::uint32_t TransColor) {
    if (!scan::Is32(Bitmap)) return;
    TmvFast32 f;
    if (!f.Attach(Bitmap)) return;
    for (int y = 0; y < f.Height(); ++y) {
        int start = -1;
        for (int x = 0; x < f.Width(); ++x) {
            const bool key = scan::Value(f.PixelAddress(x, y)) == TransColor;
            if (key && start < 0) start = x;
            // The right edge is exclusive: key pixels in columns 2 to 4 close at x = 5 and give
            // left 2, right 5.
            if (!key && start >= 0) {
                Runs.push_back(win::RECT{start, y, x, y + 1});
                start = -1;
            }
        }
        // A run that reaches the right edge meets no other pixel to close it, so it is closed
        // here.
        if (start >= 0) Runs.push_back(win::RECT{start, y, f.Width(), y + 1});
    }
}

namespace {

// Starts from the full rectangle and subtracts one run at a time. CombineRgn stores the result in
// rgn itself, so each temporary region must be deleted or a GDI handle leaks per run. The caller
// owns the result.
win::HRGN RegionWithout(int Width, int Height, const TAOR& Runs) {
    win::HRGN rgn = win::CreateRectRgn(0, 0, Width, Height);
    for (const win::RECT& r : Runs) {
        win::HRGN run = win::CreateRectRgn(r.left, r.top, r.right, r.bottom);
        win::CombineRgn(rgn, rgn, run, win::RGN_DIFF);
        win::DeleteObject(run);
    }
    return rgn;
}

}  // namespace

void GetRgnFromBmp(win::HRGN& Region, fw::TBitmap* Bitmap, std::uint32_t TransColor) {
    if (Bitmap == nullptr) return;
    TAOR runs;
    AddRgnBmp(runs, Bitmap, TransColor);
    Region = RegionWithout(Bitmap->Width(), Bitmap->Height(), runs);
}

void AddRgn(TAOR& Runs, int Width, const TsMaskData& MaskData, int VerticalOffset, bool Bottom) {
    if (MaskData.Manager == nullptr || MaskData.ImageCount <= 0 || MaskData.MaskType < 0) return;
    fw::TBitmap* src = ImageSource(MaskData);
    if (!scan::Is32(src)) return;
    // R stacks MaskType + 1 bands of equal height, and only the first is scanned. The check above
    // keeps this divisor at least 1.
    const int rowHeight = (MaskData.R.bottom - MaskData.R.top) / (MaskData.MaskType + 1);
    const int strip = Bottom ? MaskData.WB : MaskData.WT;
    // With R.top 10, a band height of 20 and WB 4, the bottom strip starts at row 26 and covers
    // rows 26 to 29.
    const int top = MaskData.R.top + (Bottom ? rowHeight - MaskData.WB : 0);
    // scanPart checks columns but not rows, so a strip reaching outside the source is refused
    // whole.
    if (strip <= 0 || top < 0 || top + strip > src->Height()) return;
    const int w = (MaskData.R.right - MaskData.R.left) / MaskData.ImageCount;
    auto scanPart = [&](int firstColumn, int count, int placeX) {
        // Columns outside the source count as opaque.
        for (int row = 0; row < strip; ++row) {
            int start = -1;
            for (int i = 0; i < count; ++i) {
                const int sx = firstColumn + i;
                const bool key = sx >= 0 && sx < src->Width() &&
                                 scan::Value(scan::At(src, sx, top + row)) == scan::kKeyPixel;
                if (key && start < 0) start = i;
                if (!key && start >= 0) {
                    Runs.push_back(win::RECT{placeX + start, VerticalOffset + row, placeX + i,
                                             VerticalOffset + row + 1});
                    start = -1;
                }
            }
            if (start >= 0)
                Runs.push_back(win::RECT{placeX + start, VerticalOffset + row, placeX + count,
                                         VerticalOffset + row + 1});
        }
    };
    scanPart(MaskData.R.left, MaskData.WL, 0);
    // The right corner comes from the first image's last WR columns: with R.left 0, w 30 and WR 5,
    // columns 25 to 29 land at 195 to 199 in a window 200 wide.
    scanPart(MaskData.R.left + w - MaskData.WR, MaskData.WR, Width - MaskData.WR);
}

win::HRGN GetRgnForMask(int MaskIndex, int Width, int Height, TsSkinManager* SkinManager) {
    const TsSkinArrays* skin = SkinOf(SkinManager);
    if (skin == nullptr || !skin->IsValidImgIndex(MaskIndex)) return nullptr;
    const TsMaskData& md = *skin->MaskAt(MaskIndex);
    TAOR runs;
    // Both strips share one list; in a low window they may overlap, and subtracting a pixel twice
    // changes nothing.
    AddRgn(runs, Width, md, 0, false);
    // The bottom strip is WB rows high and ends at the window's bottom edge.
    AddRgn(runs, Width, md, Height - md.WB, true);
    if (runs.empty()) return nullptr;
    return RegionWithout(Width, Height, runs);
}

}  // namespace skin
