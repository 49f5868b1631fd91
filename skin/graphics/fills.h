// Fills and bitmap tints: moving single channels between bitmaps.
#pragma once

namespace fw {
class TBitmap;
}

namespace skin {

// Byte Channel (0 blue, 1 green, 2 red, 3 alpha) of every pixel of Bitmap1 is taken from the same
// pixel of Bitmap2 (both 32-bit; the area common to both).
void CopyChannel32(fw::TBitmap* Bitmap1, fw::TBitmap* Bitmap2, int Channel);

// Moves one channel between a 32-bit bitmap and an 8-bit one over the area common to both: with
// From32 the channel byte of each 32-bit pixel goes to the 8-bit bitmap, otherwise the 8-bit byte
// goes into that channel.
void CopyChannel(fw::TBitmap* Bitmap32, fw::TBitmap* Bitmap8, int Channel, bool From32);

}  // namespace skin
