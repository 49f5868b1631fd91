// Bitmap file reader: any input is either an image or a clean error; images load into a bitmap
// and can be written again.
#include <cstddef>
#include <cstdint>

#include "framework/graphics/graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    for (bool fileHeader : {true, false}) {
        try {
            std::size_t used = 0;
            fw::codec::DibImage img = fw::codec::DecodeBmp(bytes, fileHeader, &used);
            if (used > size) __builtin_trap();
            if (img.bits.size() != img.Stride() * static_cast<std::size_t>(img.height)) __builtin_trap();
            (void)fw::codec::EncodeBmp(img);
        } catch (const fw::codec::DecodeError&) {
        }
    }
    try {
        fw::TMemoryStream s;
        s.WriteBuffer(data, static_cast<std::int64_t>(size));
        s.SetPosition(0);
        fw::TBitmap b;
        b.LoadFromStream(&s);
        if (!b.Empty()) {
            b.ScanLine(b.Height() - 1);
            fw::TMemoryStream out;
            b.SaveToStream(&out);
        }
    } catch (const fw::Exception&) {
    }
    return 0;
}
