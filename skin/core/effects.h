// Effect and animation options published by the skin manager: which visual effects run and how
// long they take. They hold values only; the animations read them.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/rtl/classes.h"
#include "framework/rtl/streams.h"

namespace skin {

/// How a form animation shows: fading only, or fading and zooming.
enum TmvAnimType { atFading, atAero };

/// The mouse events on which buttons fade between states.
enum TmvBtnEvent { beMouseEnter, beMouseLeave, beMouseDown, beMouseUp };
/// A set of button events: bit (1 << TmvBtnEvent).
using TmvBtnEvents = unsigned;
/// Every button event.
constexpr TmvBtnEvents kAllBtnEvents =
    (1u << beMouseEnter) | (1u << beMouseLeave) | (1u << beMouseDown) | (1u << beMouseUp);

/// One form animation option: whether it runs, how long and in which manner. Its TmvAnimEffects owns it.
class TmvFormAnimation : public fw::TPersistent {
    FW_CLASS(TmvFormAnimation, fw::TPersistent)
public:
    /// The option with its defaults.
    TmvFormAnimation() = default;

    std::uint16_t Time = 0;     ///< The animation's length, in milliseconds.
    bool Active = true;         ///< Whether the animation runs.
    TmvAnimType Mode = atAero;  ///< How the animation shows.

    /// The values a new object of the class starts with; a form description stores only what differs.
    /// The length's default, in milliseconds.
    virtual std::uint16_t DefaultTime() const { return 0; }
    /// Whether the animation runs by default.
    virtual bool DefaultActive() const { return true; }
    /// The manner's default.
    virtual TmvAnimType DefaultMode() const { return atAero; }

    static void Publish(fw::TPublisher<TmvFormAnimation>& p);
};

/// The option of the dialogs' show animation.
class TmvDialogShow : public TmvFormAnimation {
    FW_CLASS(TmvDialogShow, TmvFormAnimation)
public:
    /// The option with its defaults.
    TmvDialogShow() = default;
    static void Publish(fw::TPublisher<TmvDialogShow>& p);
};

/// The option of the forms' show animation.
class TmvFormShow : public TmvFormAnimation {
    FW_CLASS(TmvFormShow, TmvFormAnimation)
public:
    /// The option with its defaults.
    TmvFormShow() = default;
    static void Publish(fw::TPublisher<TmvFormShow>& p);
};

/// The option of the forms' (and dialogs') hide animation.
class TmvFormHide : public TmvFormAnimation {
    FW_CLASS(TmvFormHide, TmvFormAnimation)
public:
    /// The option with its defaults.
    TmvFormHide() = default;
    static void Publish(fw::TPublisher<TmvFormHide>& p);
};

/// The option of the page change animation.
class TmvPageChange : public TmvFormAnimation {
    FW_CLASS(TmvPageChange, TmvFormAnimation)
public:
    /// The option with its defaults.
    TmvPageChange() = default;
};

/// The option of the skin change animation: a fade of 100 ms by default.
class TmvSkinChanging : public TmvFormAnimation {
    FW_CLASS(TmvSkinChanging, TmvFormAnimation)
public:
    /// The option with its defaults.
    TmvSkinChanging();
    /// 100 ms.
    std::uint16_t DefaultTime() const override { return 100; }
    /// Fading.
    TmvAnimType DefaultMode() const override { return atFading; }
    static void Publish(fw::TPublisher<TmvSkinChanging>& p);
};

/// The option of the minimize and restore animation: 200 ms by default.
class TmvMinimizing : public TmvFormAnimation {
    FW_CLASS(TmvMinimizing, TmvFormAnimation)
public:
    /// The option with its defaults.
    TmvMinimizing();
    /// 200 ms.
    std::uint16_t DefaultTime() const override { return 200; }
    static void Publish(fw::TPublisher<TmvMinimizing>& p);
};

/// The option of the translucent move: off by default, 1000 ms, alpha 170 while moving.
class TmvBlendOnMoving : public TmvFormAnimation {
    FW_CLASS(TmvBlendOnMoving, TmvFormAnimation)
public:
    /// The option with its defaults.
    TmvBlendOnMoving();
    std::uint8_t BlendValue = 170;  ///< The alpha of the form while it is moved (0-255).
    /// 1000 ms.
    std::uint16_t DefaultTime() const override { return 1000; }
    /// Off.
    bool DefaultActive() const override { return false; }
    static void Publish(fw::TPublisher<TmvBlendOnMoving>& p);
};

/// The buttons' fade option: the events on which buttons fade. Its TmvAnimEffects owns it.
class TmvBtnEffects : public fw::TPersistent {
    FW_CLASS(TmvBtnEffects, fw::TPersistent)
public:
    /// All events.
    TmvBtnEffects() = default;
    fw::TComponent* Manager = nullptr;    ///< The skin manager owning the options; not owned.
    TmvBtnEvents Events = kAllBtnEvents;  ///< The events on which buttons fade.
    static void Publish(fw::TPublisher<TmvBtnEffects>& p);
};

/// The animation options a skin manager publishes (its AnimEffects). The manager owns them.
class TmvAnimEffects : public fw::TPersistent {
    FW_CLASS(TmvAnimEffects, fw::TPersistent)
public:
    /// Makes the nine options with their defaults.
    TmvAnimEffects();
    /// Frees the options.
    ~TmvAnimEffects() override;
    /// Not copyable.
    TmvAnimEffects(const TmvAnimEffects&) = delete;
    /// Not copyable.
    TmvAnimEffects& operator=(const TmvAnimEffects&) = delete;

    fw::TComponent* Manager = nullptr;  ///< The skin manager owning the options; not owned.
    /// The nine options, made with the object and never replaced; freed in reverse order.
    /// The buttons' fades.
    const std::unique_ptr<TmvBtnEffects> Buttons;
    /// The dialogs' show animation.
    const std::unique_ptr<TmvDialogShow> DialogShow;
    /// The forms' show animation.
    const std::unique_ptr<TmvFormShow> FormShow;
    /// The forms' hide animation.
    const std::unique_ptr<TmvFormHide> FormHide;
    /// The skin change animation.
    const std::unique_ptr<TmvSkinChanging> SkinChanging;
    /// The page change animation.
    const std::unique_ptr<TmvPageChange> PageChange;
    /// The dialogs' hide animation.
    const std::unique_ptr<TmvFormHide> DialogHide;
    /// The minimize and restore animation.
    const std::unique_ptr<TmvMinimizing> Minimizing;
    /// The translucent move.
    const std::unique_ptr<TmvBlendOnMoving> BlendOnMoving;

    static void Publish(fw::TPublisher<TmvAnimEffects>& p);
};

/// The effect options a skin manager publishes (its SkinEffects): whether hover glows are allowed. The
/// manager owns them.
class TmvSkinEffects : public fw::TPersistent {
    FW_CLASS(TmvSkinEffects, fw::TPersistent)
public:
    /// Glowing allowed.
    TmvSkinEffects() = default;
    fw::TComponent* Manager = nullptr;  ///< The skin manager owning the options; not owned.

    /// True only when allowed, layered windows can be used (or the manager is being designed) and
    /// the process does not run as a 32-bit process on 64-bit Windows without composition.
    bool AllowGlowing() const;
    /// Allows or forbids glowing.
    void SetAllowGlowing(bool value) { allowGlowing_ = value; }

    static void Publish(fw::TPublisher<TmvSkinEffects>& p);

private:
    bool allowGlowing_ = true;
};

}  // namespace skin
