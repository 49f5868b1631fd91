// Feeds arbitrary bytes to the PNG reader: every input either loads or fails with one of the
// framework's exceptions; nothing else may happen.
#include <cstddef>
#include <cstdint>

#include "skin/core/png_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Keep single inputs fast: images above a million pixels are valid but only slow the search.
    if (size >= 24) {
        const auto be32 = [&](std::size_t at) {
            return (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) |
                   (std::uint32_t{data[at + 2]} << 8) | data[at + 3];
        };
        if (static_cast<std::uint64_t>(be32(16)) * be32(20) > (1u << 20)) return 0;
    }
    skin::TColorManager manager;
    skin::TPNGReader reader(manager);
    skin::TPNGMemorySource source(data, size);
    skin::TPNGMemoryImage image;
    try {
        reader.LoadFromStream(source, image);
    } catch (const fw::Exception&) {
    }
    return 0;
}
