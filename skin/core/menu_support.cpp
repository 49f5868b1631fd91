/*
 * Builds, updates and publishes the menu options, keeping a font object of their own.
 */
#include "skin/core/menu_support.h"

namespace skin {

TmvMenuSupport::TmvMenuSupport() : extraLineFont_(std::make_unique<fw::TFont>()) {}
TmvMenuSupport::~TmvMenuSupport() = default;

void TmvMenuSupport::SetExtraLineFont(fw::TFont* value) {
    // Only the owned font changes; the caller's pointer is not stored.
    extraLineFont_->Assign(value);
}

// The defaults given here repeat the initial values in the class, so change both together.
void TmvMenuSupport::Publish(fw::TPublisher<TmvMenuSupport>& p) {
    p.Str("IcoLineSkin", &TmvMenuSupport::IcoLineSkin, &TmvMenuSupport::IcoLineSkin);
    p.Bool("UseExtraLine", &TmvMenuSupport::UseExtraLine, &TmvMenuSupport::UseExtraLine).SetDefault(0);
    p.Int("ExtraLineWidth", &TmvMenuSupport::ExtraLineWidth, &TmvMenuSupport::ExtraLineWidth).SetDefault(32);
    p.Object<fw::TFont>("ExtraLineFont", &TmvMenuSupport::ExtraLineFont, &TmvMenuSupport::SetExtraLineFont);
}

}  // namespace skin
