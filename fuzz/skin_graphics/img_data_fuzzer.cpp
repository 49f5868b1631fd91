// Feeds arbitrary bytes to the alpha image list's item-data reader, and data it accepts on to the
// building of the platform list: every input is either refused with one of the framework's
// exceptions or becomes an image; nothing else may happen.
#include <cstddef>
#include <cstdint>

#include "framework/rtl/streams.h"
#include "skin/graphics/alpha_image_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Keep single inputs fast: PNG images above a million pixels are valid but only slow the search.
    if (size >= 24 && data[0] == 0x89) {
        const auto be32 = [&](std::size_t at) {
            return (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) |
                   (std::uint32_t{data[at + 2]} << 8) | data[at + 3];
        };
        if (static_cast<std::uint64_t>(be32(16)) * be32(20) > (1u << 20)) return 0;
    }
    fw::TMemoryStream source;
    if (size > 0) source.WriteBuffer(data, static_cast<std::int64_t>(size));
    source.SetPosition(0);
    skin::TsAlphaImageList list(nullptr);
    list.SetWidth(16);
    list.SetHeight(16);
    auto* item = list.Items()->AddItem();
    try {
        skin::ReadImgData(source, *item->ImgData());
        skin::TsImageFormat format;
        if (item->ImgData()->Size() > 0 &&
            skin::ImgDataFormat(static_cast<const std::uint8_t*>(item->ImgData()->Memory()),
                                static_cast<std::size_t>(item->ImgData()->Size()), format))
            item->SetImageFormat(format);
        list.GenerateStdList();
        fw::TBitmap bitmap;
        bitmap.SetPixelFormat(fw::pf32bit);
        bitmap.SetSize(16, 16);
        list.GetBitmap32(0, &bitmap);
    } catch (const fw::Exception&) {
    }
    return 0;
}
