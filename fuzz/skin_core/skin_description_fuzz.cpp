// Loads a skin description alone (large inputs welcome): the text becomes the only entry of a
// skin stored in a form, so the section index, the inheritance through PARENTCLASS, gradients,
// the fixed-column image values against an empty master bitmap and the constant indexes all run.
// The section index the loader makes of the text must hold what the INI reader holds, and the
// check of the images a description names reads it too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/rtl/inifiles.h"
#include "framework/rtl/sysutils.h"
#include "skin/core/description_index.h"
#include "skin/core/skin_manager.h"
#include "skin/core/skin_pack.h"
#include "skin/core/stored_skins.h"
#include "skin/core/zlib_stream.h"
#include "tests/skin/service_doubles.h"

namespace {

std::string Le32(std::uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        skin::SetSkinNoticeHandler([](int, const std::string&) {});
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string name = "Options.dat";
    const std::string bytes = "TSzf" + Le32(1) + Le32(static_cast<std::uint32_t>(name.size())) + name +
                              Le32(static_cast<std::uint32_t>(text.size())) + skin::ZCompressStr(text);

    // Only the core is linked: the services a manager calls above it are stand-ins that do nothing.
    const qorvel::test::FakeSkinServices services;
    skin::TsSkinManager manager(nullptr);
    manager.SetSkinDirectory("/nonexistent-qorvel-fuzz");
    skin::TsStoredSkin* item = manager.InternalSkins()->AddSkin();
    item->Name = "Fuzz";
    item->PackedData()->WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    try {
        manager.SetSkinName("Fuzz");
        // The look-ups painting code makes, with inheritance, for every section.
        for (int i = 0; i < static_cast<int>(manager.Sections.size()); ++i) {
            const std::string& section = manager.Sections[static_cast<std::size_t>(i)].SectionName;
            manager.GetMaskIndex(i, section, "GLYPHMASK");
            manager.GetTextureIndex(i, section, "PATTERN");
            manager.GetPatternIndex(i, section, "HOTPATTERN");
        }
    } catch (const fw::Exception&) {
    }

    // The check packing and unpacking make of a description reads any text.
    (void)skin::ForeignImageName(text);

    // The index the loader reads the text through holds what the case-sensitive INI reader holds.
    const std::string decoded = fw::DecodeText(text);
    fw::TMemIniFile ini("");
    ini.SetCaseSensitive(true);
    ini.SetText(decoded);
    const skin::TDescriptionIndex fromText{std::string_view(decoded)}, fromIni(ini);
    if (fromText.SectionCount() != fromIni.SectionCount()) std::abort();
    for (int i = 0; i < fromIni.SectionCount(); ++i) {
        if (fromText.SectionName(i) != fromIni.SectionName(i) ||
            !std::ranges::equal(fromText.Keys(i), fromIni.Keys(i)))
            std::abort();
        const std::span<const std::string> keys = fromIni.Keys(i);
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const std::string* a = fromIni.KeyValue(i, k);
            const std::string* b = fromText.KeyValue(i, k);
            if (a == nullptr || b == nullptr || *a != *b ||
                *a != ini.ReadString(fromIni.SectionName(i), keys[k], "?"))
                std::abort();
        }
    }
    return 0;
}
