// Icon file reader: any input is either an icon or a clean error.
#include <cstddef>
#include <cstdint>

#include "framework/graphics/graphics.h"

// Decodes the same bytes twice, first through the codec and then through the icon class. Each pass
// has its own try block, so a refusal by the codec still lets the class run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        fw::codec::IconFile file = fw::codec::DecodeIco(std::span<const std::uint8_t>(data, size));
        for (const auto& img : file.images) {
            // PNG entries skip the size checks below, which apply to plain colour and mask bits.
            if (img.pngCompressed) continue;
            if (img.colour.bits.size() != img.colour.Stride() * static_cast<std::size_t>(img.colour.height))
                __builtin_trap();
            if (img.mask.size() !=
                fw::codec::DibImage::StrideFor(img.width, 1) * static_cast<std::size_t>(img.height))
                __builtin_trap();
        }
        (void)fw::codec::ChooseIconImage(file, 32, 32);
    } catch (const fw::codec::DecodeError&) {
    }
    try {
        fw::TMemoryStream s;
        s.WriteBuffer(data, static_cast<std::int64_t>(size));
        // Writing leaves the position at the end, so loading needs the rewind.
        s.SetPosition(0);
        fw::TIcon icon;
        icon.LoadFromStream(&s);
        if (!icon.Empty()) icon.Handle();
    } catch (const fw::Exception&) {
    }
    return 0;
}
