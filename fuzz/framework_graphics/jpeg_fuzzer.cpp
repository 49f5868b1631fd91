// JPEG image class over libjpeg: any input is either a picture or a clean error, never an exit
// of the process or a jump over live objects.
#include <cstddef>
#include <cstdint>

#include "framework/graphics/jpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        fw::TMemoryStream s;
        s.WriteBuffer(data, static_cast<std::int64_t>(size));
        s.SetPosition(0);
        fw::TJPEGImage j;
        j.LoadFromStream(&s);
        // Huge claimed sizes are valid JPEG headers; decoding them only costs time here.
        if (static_cast<std::int64_t>(j.Width()) * j.Height() <= 1 << 20) {
            j.SetScale(size % 2 ? fw::jsHalf : fw::jsFullSize);
            j.SetGrayscale(size % 3 == 0);
            j.DIBNeeded();
        }
    } catch (const fw::Exception&) {
    }
    return 0;
}
