/*
 * Gives tests a caller-owned skin manager, pointed at the source tree's skin directory before the
 * skin is named.
 */
#include "tests/skin/graphics/diagnostic_skin.h"

namespace diag {

std::unique_ptr<skin::TsSkinManager> LoadDiagnostic(const std::string& name) {
    auto m = std::make_unique<skin::TsSkinManager>(nullptr);
    m->SetSkinDirectory(std::string(QORVEL_SOURCE_DIR) + "/resources/skins");
    m->SetSkinName(name);
    return m;
}

}  // namespace diag
