/*
 * Publishes the animation and glow options as properties, so that a form description can hold the
 * values that differ from the defaults. The base animation class publishes Active and Time, and
 * some derived classes add Mode; their Stored tests ask the virtual Default methods, so one test
 * serves classes with different defaults. TmvAnimEffects creates the option objects and exposes
 * them as sub-objects.
 */
#include "skin/core/effects.h"

#include "skin/core/colour_maths.h"
#include "skin/core/consts.h"

namespace skin {

namespace {

// The names stand in the order of TmvAnimType, atFading being 0 and atAero 1. The Stored test
// compares with the virtual DefaultMode(), so atFading is stored for a TmvFormShow but not for a
// TmvSkinChanging.
template <class T>
void PublishMode(fw::TPublisher<T>& p) {
    p.Enum("Mode", {"atFading", "atAero"}, &T::Mode, &T::Mode).Stored = [](const fw::TObject* o) {
        auto* a = static_cast<const TmvFormAnimation*>(o);
        return a->Mode != a->DefaultMode();
    };
}

}  // namespace

void TmvFormAnimation::Publish(fw::TPublisher<TmvFormAnimation>& p) {
    p.Bool("Active", &TmvFormAnimation::Active, &TmvFormAnimation::Active).Stored = [](const fw::TObject* o) {
        auto* a = static_cast<const TmvFormAnimation*>(o);
        return a->Active != a->DefaultActive();
    };
    p.Int("Time", &TmvFormAnimation::Time, &TmvFormAnimation::Time).Stored = [](const fw::TObject* o) {
        auto* a = static_cast<const TmvFormAnimation*>(o);
        return a->Time != a->DefaultTime();
    };
}

void TmvDialogShow::Publish(fw::TPublisher<TmvDialogShow>& p) {
    PublishMode(p);
}
void TmvFormShow::Publish(fw::TPublisher<TmvFormShow>& p) {
    PublishMode(p);
}
void TmvFormHide::Publish(fw::TPublisher<TmvFormHide>& p) {
    PublishMode(p);
}

// These values must equal DefaultTime() and DefaultMode(): a value equal to the default is not
// stored, so loading leaves whatever the constructor set.
TmvSkinChanging::TmvSkinChanging() {
    Time = 100;
    Mode = atFading;
}
void TmvSkinChanging::Publish(fw::TPublisher<TmvSkinChanging>& p) {
    PublishMode(p);
}

TmvMinimizing::TmvMinimizing() {
    Time = 200;
}
void TmvMinimizing::Publish(fw::TPublisher<TmvMinimizing>&) {}

TmvBlendOnMoving::TmvBlendOnMoving() {
    Active = false;
    Time = 1000;
}

void TmvBlendOnMoving::Publish(fw::TPublisher<TmvBlendOnMoving>& p) {
    // The default repeats the initial value of BlendValue in the class; the two must change
    // together.
    p.Int("BlendValue", &TmvBlendOnMoving::BlendValue, &TmvBlendOnMoving::BlendValue).SetDefault(170);
}

void TmvBtnEffects::Publish(fw::TPublisher<TmvBtnEffects>& p) {
    // The names follow the bit order of TmvBtnEvent: beMouseEnter with beMouseDown is 1 + 4 = 5,
    // and all four give 15.
    p.Set("Events", {"beMouseEnter", "beMouseLeave", "beMouseDown", "beMouseUp"}, &TmvBtnEffects::Events,
          &TmvBtnEffects::Events)
        .SetDefault(kAllBtnEvents);
}

TmvAnimEffects::TmvAnimEffects()
    : Buttons(std::make_unique<TmvBtnEffects>()),
      DialogShow(std::make_unique<TmvDialogShow>()),
      FormShow(std::make_unique<TmvFormShow>()),
      FormHide(std::make_unique<TmvFormHide>()),
      SkinChanging(std::make_unique<TmvSkinChanging>()),
      PageChange(std::make_unique<TmvPageChange>()),
      DialogHide(std::make_unique<TmvFormHide>()),
      Minimizing(std::make_unique<TmvMinimizing>()),
      BlendOnMoving(std::make_unique<TmvBlendOnMoving>()) {}

TmvAnimEffects::~TmvAnimEffects() = default;

void TmvAnimEffects::Publish(fw::TPublisher<TmvAnimEffects>& p) {
    // Read-only sub-objects: a form description sets their values, never the objects.
    p.Object<TmvBtnEffects>("Buttons", [](const TmvAnimEffects* o) { return o->Buttons.get(); });
    p.Object<TmvDialogShow>("DialogShow", [](const TmvAnimEffects* o) { return o->DialogShow.get(); });
    p.Object<TmvFormShow>("FormShow", [](const TmvAnimEffects* o) { return o->FormShow.get(); });
    p.Object<TmvFormHide>("FormHide", [](const TmvAnimEffects* o) { return o->FormHide.get(); });
    p.Object<TmvSkinChanging>("SkinChanging", [](const TmvAnimEffects* o) { return o->SkinChanging.get(); });
    p.Object<TmvPageChange>("PageChange", [](const TmvAnimEffects* o) { return o->PageChange.get(); });
    // DialogHide shares its class with FormHide but is a separate object, so the two are set
    // independently.
    p.Object<TmvFormHide>("DialogHide", [](const TmvAnimEffects* o) { return o->DialogHide.get(); });
    p.Object<TmvMinimizing>("Minimizing", [](const TmvAnimEffects* o) { return o->Minimizing.get(); });
    p.Object<TmvBlendOnMoving>("BlendOnMoving",
                               [](const TmvAnimEffects* o) { return o->BlendOnMoving.get(); });
}

bool TmvSkinEffects::AllowGlowing() const {
    // This comes first, so neither the design state nor layered windows can override it.
    if (!allowGlowing_ || x64woAero) return false;
    // A null Manager counts as not designing, which leaves the decision to mvLayered().
    const bool designing = Manager != nullptr && Manager->HasState(fw::csDesigning);
    return mvLayered() || designing;
}

void TmvSkinEffects::Publish(fw::TPublisher<TmvSkinEffects>& p) {
    // Reads the field, not AllowGlowing(), so the stored setting does not depend on the system it
    // runs on.
    p.Bool("AllowGlowing", &TmvSkinEffects::allowGlowing_, &TmvSkinEffects::SetAllowGlowing).SetDefault(1);
}

}  // namespace skin
