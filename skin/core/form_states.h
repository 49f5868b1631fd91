// The passing states of a skinned form (its provider or a dialog skinned by handle): what runs on
// it right now, read by the extended borders, the animations and the message handlers.
#pragma once

#include <initializer_list>

namespace skin {

// A set of the values of an enumeration whose enumerators count from 0 (at most 32 of them).
template <class E>
class TsFlagSet {
public:
    constexpr TsFlagSet() = default;
    constexpr TsFlagSet(std::initializer_list<E> flags) {
        for (E f : flags) Include(f);
    }
    constexpr bool Has(E f) const { return (bits_ & Bit(f)) != 0; }
    constexpr bool HasAny(TsFlagSet s) const { return (bits_ & s.bits_) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr void Include(E f) { bits_ |= Bit(f); }
    constexpr void Exclude(E f) { bits_ &= ~Bit(f); }
    constexpr void Exclude(TsFlagSet s) { bits_ &= ~s.bits_; }
    constexpr void Clear() { bits_ = 0; }
    constexpr bool operator==(const TsFlagSet&) const = default;

private:
    static constexpr unsigned Bit(E f) { return 1u << static_cast<unsigned>(f); }
    unsigned bits_ = 0;
};

enum class TsFormState {
    Resizing,      // the extended border follows a resize of the form
    BlendMoving,   // the form is moved half transparent
    Minimizing,    // the minimize animation runs
    HideCaptured,  // the form's image is captured for its hide animation
    Restoring,     // the restore animation runs
    Thumbnail,     // the form's thumbnail is being made
    SkinChange,    // a skin change is under way
    VertMax,       // maximized in height by a double click on the border
    HorzMax,       // maximized in width by a double click on the border
    Activating,    // an activation is being handled
};
using TsFormStates = TsFlagSet<TsFormState>;

}  // namespace skin
