#include "skin/core/effects.h"

#include "skin/core/consts.h"
#include "skin/graphics/colour_maths.h"

namespace skin {

namespace {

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

void TmvDialogShow::Publish(fw::TPublisher<TmvDialogShow>& p) { PublishMode(p); }
void TmvFormShow::Publish(fw::TPublisher<TmvFormShow>& p) { PublishMode(p); }
void TmvFormHide::Publish(fw::TPublisher<TmvFormHide>& p) { PublishMode(p); }

TmvSkinChanging::TmvSkinChanging() {
    Time = 100;
    Mode = atFading;
}
void TmvSkinChanging::Publish(fw::TPublisher<TmvSkinChanging>& p) { PublishMode(p); }

TmvMinimizing::TmvMinimizing() { Time = 200; }
void TmvMinimizing::Publish(fw::TPublisher<TmvMinimizing>&) {}

TmvBlendOnMoving::TmvBlendOnMoving() {
    Active = false;
    Time = 1000;
}

void TmvBlendOnMoving::Publish(fw::TPublisher<TmvBlendOnMoving>& p) {
    p.Int("BlendValue", &TmvBlendOnMoving::BlendValue, &TmvBlendOnMoving::BlendValue).SetDefault(170);
}

void TmvBtnEffects::Publish(fw::TPublisher<TmvBtnEffects>& p) {
    p.Set("Events", {"beMouseEnter", "beMouseLeave", "beMouseDown", "beMouseUp"}, &TmvBtnEffects::Events,
          &TmvBtnEffects::Events)
        .SetDefault(kAllBtnEvents);
}

TmvAnimEffects::TmvAnimEffects()
    : Buttons(new TmvBtnEffects()),
      DialogShow(new TmvDialogShow()),
      FormShow(new TmvFormShow()),
      FormHide(new TmvFormHide()),
      SkinChanging(new TmvSkinChanging()),
      PageChange(new TmvPageChange()),
      DialogHide(new TmvFormHide()),
      Minimizing(new TmvMinimizing()),
      BlendOnMoving(new TmvBlendOnMoving()) {}

TmvAnimEffects::~TmvAnimEffects() {
    delete BlendOnMoving;
    delete Minimizing;
    delete DialogHide;
    delete PageChange;
    delete SkinChanging;
    delete FormHide;
    delete FormShow;
    delete DialogShow;
    delete Buttons;
}

void TmvAnimEffects::Publish(fw::TPublisher<TmvAnimEffects>& p) {
    p.Object<TmvBtnEffects>("Buttons", &TmvAnimEffects::Buttons);
    p.Object<TmvDialogShow>("DialogShow", &TmvAnimEffects::DialogShow);
    p.Object<TmvFormShow>("FormShow", &TmvAnimEffects::FormShow);
    p.Object<TmvFormHide>("FormHide", &TmvAnimEffects::FormHide);
    p.Object<TmvSkinChanging>("SkinChanging", &TmvAnimEffects::SkinChanging);
    p.Object<TmvPageChange>("PageChange", &TmvAnimEffects::PageChange);
    p.Object<TmvFormHide>("DialogHide", &TmvAnimEffects::DialogHide);
    p.Object<TmvMinimizing>("Minimizing", &TmvAnimEffects::Minimizing);
    p.Object<TmvBlendOnMoving>("BlendOnMoving", &TmvAnimEffects::BlendOnMoving);
}

bool TmvSkinEffects::AllowGlowing() const {
    if (!allowGlowing_ || x64woAero) return false;
    const bool designing = Manager != nullptr && Manager->HasState(fw::csDesigning);
    return mvLayered() || designing;
}

void TmvSkinEffects::Publish(fw::TPublisher<TmvSkinEffects>& p) {
    p.Bool("AllowGlowing", &TmvSkinEffects::allowGlowing_, &TmvSkinEffects::SetAllowGlowing).SetDefault(1);
}

}  // namespace skin
