// Feeds arbitrary bytes to the packed skin reader.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/rtl/sysutils.h"
#include "skin/core/skin_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto sc = std::make_unique<skin::TmvSkinConvertor>();
    sc->PackedData = std::make_unique<fw::TMemoryStream>();
    // Most inputs get a valid magic, so that the entries are exercised.
    if (size > 0 && (data[0] & 1) != 0) sc->PackedData->WriteBuffer("TSzf", 4);
    sc->PackedData->WriteBuffer(data, static_cast<std::int64_t>(size));
    try {
        skin::ExtractPackedData(sc);
    } catch (const fw::Exception&) {
    }
    return 0;
}
