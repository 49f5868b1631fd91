// The passing states of a skinned form (its provider or a dialog skinned by handle): what runs on
// it right now, read by the extended borders, the animations and the message handlers.
#pragma once

#include <initializer_list>

namespace skin {

/// A set of the values of an enumeration whose enumerators count from 0 (at most 32 of them).
template <class E>
class TsFlagSet {
public:
    /// The empty set.
    constexpr TsFlagSet() = default;
    /// The set of the given values.
    constexpr TsFlagSet(std::initializer_list<E> flags) {
        for (E f : flags) Include(f);
    }
    /// True when f is in the set.
    constexpr bool Has(E f) const { return (bits_ & Bit(f)) != 0; }
    /// True when the sets share a value.
    constexpr bool HasAny(TsFlagSet s) const { return (bits_ & s.bits_) != 0; }
    /// True when the set is empty.
    constexpr bool Empty() const { return bits_ == 0; }
    /// Adds f.
    constexpr void Include(E f) { bits_ |= Bit(f); }
    /// Removes f.
    constexpr void Exclude(E f) { bits_ &= ~Bit(f); }
    /// Removes the values of s.
    constexpr void Exclude(TsFlagSet s) { bits_ &= ~s.bits_; }
    /// Empties the set.
    constexpr void Clear() { bits_ = 0; }
    /// True when both sets hold the same values.
    constexpr bool operator==(const TsFlagSet&) const = default;

private:
    static constexpr unsigned Bit(E f) { return 1u << static_cast<unsigned>(f); }
    unsigned bits_ = 0;
};

/// The passing states of a skinned form: what runs on it right now.
enum class TsFormState {
    /// The extended border follows a resize of the form.
    Resizing,     // the extended border follows a resize of the form
    BlendMoving,  // the form is moved half transparent  ///< The form is moved half transparent.
    Minimizing,   // the minimize animation runs  ///< The minimize animation runs.
    /// The form's image is captured for its hide animation.
    HideCaptured,  // the form's image is captured for its hide animation
    Restoring,     // the restore animation runs  ///< The restore animation runs.
    Thumbnail,     // the form's thumbnail is being made  ///< The form's thumbnail is being made.
    SkinChange,    // a skin change is under way  ///< A skin change is under way.
    /// Maximized in height by a double click on the border.
    VertMax,  // maximized in height by a double click on the border
    /// Maximized in width by a double click on the border.
    HorzMax,     // maximized in width by a double click on the border
    Activating,  // an activation is being handled  ///< An activation is being handled.
};
/// A set of TsFormState values.
using TsFormStates = TsFlagSet<TsFormState>;

}  // namespace skin
