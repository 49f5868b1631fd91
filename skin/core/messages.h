// Records that travel with the library's skin commands.
#pragma once

#include "platform/sys/wintypes.h"

namespace fw {
class TBitmap;
}

namespace skin {

// The background description handed to painting primitives: the parent's background bitmap, the
// position of the painted area inside it, the colour used when no bitmap is ready (0xFF00FF: none).
struct TCacheInfo {
    fw::TBitmap* Bmp = nullptr;
    int X = 0;
    int Y = 0;
    win::COLORREF FallbackColor = 0;
    bool Ready = false;
};

}  // namespace skin
