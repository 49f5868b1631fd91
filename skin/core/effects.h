// Effect and animation options published by the skin manager: which visual effects run and how
// long they take. They hold values only; the animations read them.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/rtl/classes.h"
#include "framework/rtl/streams.h"

namespace skin {

enum TmvAnimType { atFading, atAero };

enum TmvBtnEvent { beMouseEnter, beMouseLeave, beMouseDown, beMouseUp };
// A set of button events: bit (1 << TmvBtnEvent).
using TmvBtnEvents = unsigned;
constexpr TmvBtnEvents kAllBtnEvents =
    (1u << beMouseEnter) | (1u << beMouseLeave) | (1u << beMouseDown) | (1u << beMouseUp);

class TmvFormAnimation : public fw::TPersistent {
    FW_CLASS(TmvFormAnimation, fw::TPersistent)
public:
    TmvFormAnimation() = default;

    std::uint16_t Time = 0;  // milliseconds
    bool Active = true;
    TmvAnimType Mode = atAero;

    // The values a new object of the class starts with; a form description stores only what differs.
    virtual std::uint16_t DefaultTime() const { return 0; }
    virtual bool DefaultActive() const { return true; }
    virtual TmvAnimType DefaultMode() const { return atAero; }

    static void Publish(fw::TPublisher<TmvFormAnimation>& p);
};

class TmvDialogShow : public TmvFormAnimation {
    FW_CLASS(TmvDialogShow, TmvFormAnimation)
public:
    TmvDialogShow() = default;
    static void Publish(fw::TPublisher<TmvDialogShow>& p);
};

class TmvFormShow : public TmvFormAnimation {
    FW_CLASS(TmvFormShow, TmvFormAnimation)
public:
    TmvFormShow() = default;
    static void Publish(fw::TPublisher<TmvFormShow>& p);
};

class TmvFormHide : public TmvFormAnimation {
    FW_CLASS(TmvFormHide, TmvFormAnimation)
public:
    TmvFormHide() = default;
    static void Publish(fw::TPublisher<TmvFormHide>& p);
};

class TmvPageChange : public TmvFormAnimation {
    FW_CLASS(TmvPageChange, TmvFormAnimation)
public:
    TmvPageChange() = default;
};

class TmvSkinChanging : public TmvFormAnimation {
    FW_CLASS(TmvSkinChanging, TmvFormAnimation)
public:
    TmvSkinChanging();
    std::uint16_t DefaultTime() const override { return 100; }
    TmvAnimType DefaultMode() const override { return atFading; }
    static void Publish(fw::TPublisher<TmvSkinChanging>& p);
};

class TmvMinimizing : public TmvFormAnimation {
    FW_CLASS(TmvMinimizing, TmvFormAnimation)
public:
    TmvMinimizing();
    std::uint16_t DefaultTime() const override { return 200; }
    static void Publish(fw::TPublisher<TmvMinimizing>& p);
};

class TmvBlendOnMoving : public TmvFormAnimation {
    FW_CLASS(TmvBlendOnMoving, TmvFormAnimation)
public:
    TmvBlendOnMoving();
    std::uint8_t BlendValue = 170;
    std::uint16_t DefaultTime() const override { return 1000; }
    bool DefaultActive() const override { return false; }
    static void Publish(fw::TPublisher<TmvBlendOnMoving>& p);
};

class TmvBtnEffects : public fw::TPersistent {
    FW_CLASS(TmvBtnEffects, fw::TPersistent)
public:
    TmvBtnEffects() = default;
    fw::TComponent* Manager = nullptr;
    TmvBtnEvents Events = kAllBtnEvents;
    static void Publish(fw::TPublisher<TmvBtnEffects>& p);
};

class TmvAnimEffects : public fw::TPersistent {
    FW_CLASS(TmvAnimEffects, fw::TPersistent)
public:
    TmvAnimEffects();
    ~TmvAnimEffects() override;
    TmvAnimEffects(const TmvAnimEffects&) = delete;
    TmvAnimEffects& operator=(const TmvAnimEffects&) = delete;

    fw::TComponent* Manager = nullptr;
    // The nine options, made with the object and never replaced; freed in reverse order.
    const std::unique_ptr<TmvBtnEffects> Buttons;
    const std::unique_ptr<TmvDialogShow> DialogShow;
    const std::unique_ptr<TmvFormShow> FormShow;
    const std::unique_ptr<TmvFormHide> FormHide;
    const std::unique_ptr<TmvSkinChanging> SkinChanging;
    const std::unique_ptr<TmvPageChange> PageChange;
    const std::unique_ptr<TmvFormHide> DialogHide;
    const std::unique_ptr<TmvMinimizing> Minimizing;
    const std::unique_ptr<TmvBlendOnMoving> BlendOnMoving;

    static void Publish(fw::TPublisher<TmvAnimEffects>& p);
};

class TmvSkinEffects : public fw::TPersistent {
    FW_CLASS(TmvSkinEffects, fw::TPersistent)
public:
    TmvSkinEffects() = default;
    fw::TComponent* Manager = nullptr;

    // True only when allowed, layered windows can be used (or the manager is being designed) and
    // the process does not run as a 32-bit process on 64-bit Windows without composition.
    bool AllowGlowing() const;
    void SetAllowGlowing(bool value) { allowGlowing_ = value; }

    static void Publish(fw::TPublisher<TmvSkinEffects>& p);

private:
    bool allowGlowing_ = true;
};

}  // namespace skin
