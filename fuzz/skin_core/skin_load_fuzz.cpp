// Loads a whole skin from packed bytes: the description and its images go through the skin
// manager as a skin stored in a form. Inputs either are packed bytes themselves, or are cut into a
// description and three image files that are packed here, so that the description reader and the
// image decoders see well-formed packed entries.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "framework/rtl/sysutils.h"
#include "skin/core/skin_manager.h"
#include "skin/core/stored_skins.h"
#include "skin/core/zlib_stream.h"
#include "tests/skin/service_doubles.h"

namespace {

std::string Le32(std::uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

std::string Entry(const std::string& name, const std::string& content) {
    return Le32(static_cast<std::uint32_t>(name.size())) + name +
           Le32(static_cast<std::uint32_t>(content.size())) + skin::ZCompressStr(content);
}

std::string Pack(std::string_view input) {
    std::string parts[4];
    std::size_t part = 0;
    for (char c : input) {
        if (c == '\0' && part < 3)
            ++part;
        else
            parts[part] += c;
    }
    const std::string description =
        "[GLOBALINFO]\nVERSION=7\nMASTERBITMAP=A.BMP\nEXBORDER=!B.PNG!2!0!0\n"
        "[S]\nI1=!B.PNG!2!1!2\nI2=!A.BMP!1!0!0!1!1!1!1!1\nI3=^0000 0000 0010 0010 0000 0000 0000 0000 2 1 0 "
        "0\n"
        "I4=#x (0,0,8,8) (1,0,1,1)\nP=C.JPG\nPLAIN=A.BMP\n" +
        parts[0];
    return "TSzf" + Le32(4) + Entry("Options.dat", description) + Entry("A.BMP", parts[1]) +
           Entry("B.PNG", parts[2]) + Entry("C.JPG", parts[3]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        skin::SetSkinNoticeHandler([](int, const std::string&) {});
        return true;
    }();
    (void)quiet;
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string bytes = (data[0] & 1) != 0 ? Pack(rest) : std::string(rest);

    // Only the core is linked: the services a manager calls above it are stand-ins that do nothing.
    const qorvel::test::FakeSkinServices services;
    skin::TsSkinManager manager(nullptr);
    manager.SetSkinDirectory("/nonexistent-qorvel-fuzz");
    manager.SetExtendedBorders(true);
    skin::TsStoredSkin* item = manager.InternalSkins()->AddSkin();
    item->Name = "Fuzz";
    item->PackedData()->WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    try {
        manager.SetSkinName("Fuzz");
        skin::ChangeSkinHue(&manager, 40);
        skin::ChangeSkinSaturation(&manager, -30);
        skin::ChangeSkinBrightness(&manager, 20);
        for (int i = 0; i < static_cast<int>(manager.Masks.size()); ++i) {
            manager.MaskWidthLeft(i);
            manager.MaskWidthBottom(i);
        }
    } catch (const fw::Exception&) {
    }
    return 0;
}
