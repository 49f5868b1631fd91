/*
 * Answers option queries from stored flags and from the parts the manager makes, so effects_ must
 * exist before the glow accessors run.
 */
#include "skin/core/skin_options.h"

#include "framework/graphics/graphics.h"
#include "framework/rtl/classes.h"
#include "skin/core/colour_maths.h"
#include "skin/core/effects.h"
#include "skin/core/menu_skin.h"

namespace skin {

// Defined here because the header only forward declares the effect and menu types, and unique_ptr
// needs them complete to delete them.
TsSkinOptions::TsSkinOptions() = default;
TsSkinOptions::~TsSkinOptions() = default;

TsSkinableMenus* TsSkinOptions::SkinableMenus() const {
    return skinableMenus_ != nullptr ? skinableMenus_->Menus() : nullptr;
}

// ---- Effects ------------------------------------------------------------------------------------

bool TsSkinOptions::GetExtendedBorders() const {
    return extendedBorders_ && mvLayered();
}
bool TsSkinOptions::GetAllowGlowing() const {
    return effects_->AllowGlowing();
}
void TsSkinOptions::SetAllowGlowing(bool value) {
    effects_->SetAllowGlowing(value);
}

}  // namespace skin
