#include "skin/graphics/fills.h"

#include <algorithm>
#include <cstdint>

#include "framework/graphics/graphics.h"

namespace skin {

void CopyChannel32(fw::TBitmap* Bitmap1, fw::TBitmap* Bitmap2, int Channel) {
    if (Bitmap1 == nullptr || Bitmap2 == nullptr || Channel < 0 || Channel > 3)
        return;
    const int w = std::min(Bitmap1->Width(), Bitmap2->Width());
    const int h = std::min(Bitmap1->Height(), Bitmap2->Height());
    for (int y = 0; y < h; ++y) {
        auto* d = static_cast<std::uint8_t*>(Bitmap1->ScanLine(y));
        const auto* s = static_cast<const std::uint8_t*>(Bitmap2->ScanLine(y));
        for (int x = 0; x < w; ++x)
            d[4 * x + Channel] = s[4 * x + Channel];
    }
}

void CopyChannel(fw::TBitmap* Bitmap32, fw::TBitmap* Bitmap8, int Channel, bool From32) {
    if (Bitmap32 == nullptr || Bitmap8 == nullptr || Channel < 0 || Channel > 3)
        return;
    const int w = std::min(Bitmap32->Width(), Bitmap8->Width());
    const int h = std::min(Bitmap32->Height(), Bitmap8->Height());
    for (int y = 0; y < h; ++y) {
        auto* p32 = static_cast<std::uint8_t*>(Bitmap32->ScanLine(y));
        auto* p8 = static_cast<std::uint8_t*>(Bitmap8->ScanLine(y));
        for (int x = 0; x < w; ++x) {
            if (From32)
                p8[x] = p32[4 * x + Channel];
            else
                p32[4 * x + Channel] = p8[x];
        }
    }
}

}  // namespace skin
