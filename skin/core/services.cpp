/*
 * Builds the error text for a missing service; the needer is added only when given, as
 * RequireServicesFor does, while RequireService passes null.
 */
#include "skin/core/services.h"

namespace skin::detail {

void ThrowServiceMissing(const char* Service, const char* Needer) {
    std::string text = "The skin library has no ";
    text += Service;
    text += " registered";
    if (Needer != nullptr) {
        text += " (needed by a ";
        text += Needer;
        text += ")";
    }
    text +=
        ": call skin::SkinLibraryStartup() or skin::StartSkinnedApplication() first "
        "(skin/library.h).";
    throw ESkinServiceMissing(text);
}

}  // namespace skin::detail
