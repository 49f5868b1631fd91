// The loaded skin as a control paints with it: whether the manager applies a skin, the general,
// edit and selection colours, the number of the images' state, and the window that shows its hover
// state. TsSkinManager derives from TsSkinLook (through TsSkinOptions); code that needs no more of
// the manager includes this header and reaches a manager's look through LookOf, so that a change to
// the rest of the manager (loading, announcing, options) does not recompile it.
#pragma once

#include <cstdint>

#include "framework/graphics/colors.h"
#include "framework/rtl/classes.h"
#include "platform/sys/wintypes.h"
#include "skin/core/skin_arrays.h"

namespace skin {

/// The arrays of the loaded skin with what a control paints and hovers with. Only a skin manager
/// holds one (as its base); it is never made or freed on its own.
class TsSkinLook : public TsSkinArrays {
public:
    /// Whether a skin is applied: the manager is switched on (its Active property, SetActive) and
    /// holds a skin's sections. False for a manager that was never given a skin name, whose skin was
    /// found nowhere, and for one switched off: then nothing is skinned by it.
    bool Active() const { return active_ && !Sections.empty(); }
    /// The Active property as set (SetActive; true by default): whether the manager applies a
    /// skin once it has one. Active() tells whether it applies one now.
    bool ActiveSetting() const { return active_; }
    /// Whether the manager, as a component, is in the state `flag` (being designed, loaded or
    /// destroyed): what its HasState answers.
    bool ManagerHasState(fw::TComponentStateFlag flag) const;

    /// The skin's general background colour (its GLOBALINFO section), or the platform's button face
    /// colour without a skin. Use it to paint a control of your own in the skin's colours.
    fw::TColor GetGlobalColor() const;
    /// The skin's general text colour (its GLOBALINFO section).
    fw::TColor GetGlobalFontColor() const;
    /// The background colour of an edit field that has the focus, or the platform's window colour without
    /// a skin.
    fw::TColor GetActiveEditColor() const;
    /// The text colour of edit fields (the EDIT section), or the platform's window text colour.
    fw::TColor GetActiveEditFontColor() const;
    /// The background colour of selected items (the SELECTION section, else the menu item's hot colour);
    /// `hot` asks for the colour under the mouse.
    fw::TColor GetHighLightColor(bool hot = false) const;
    /// The text colour of selected items; `hot` asks for the colour under the mouse.
    fw::TColor GetHighLightFontColor(bool hot = false) const;

    /// Changes whenever the skin's images are freed (to be loaded again), a skin is announced to
    /// the windows or taken away from them: a picture made from the skin's images stays right while
    /// this stays the same. No two managers share a number.
    std::uint64_t SkinVersion() const { return skinVersion_; }

    /// The window under the mouse that shows its hover state (see SetActiveControl).
    win::HWND ActiveControl = 0;
    /// Moves the hover state to the window `wnd`: the previous one gets a mouse-leave command, `wnd` a
    /// mouse-enter command, each with the manager as its parameter.
    void SetActiveControl(win::HWND wnd);

protected:
    // Made and freed as part of a manager only.
    TsSkinLook();
    ~TsSkinLook();

    // The Active property as set; the manager keeps it.
    bool active_ = true;
    // The images' state number; the manager renews it.
    std::uint64_t skinVersion_ = 0;
};

/// The look of `manager`, for code that paints with it and needs no more (null for a null manager).
TsSkinLook* LookOf(TsSkinManager* manager);
/// The same, for a manager seen as constant.
const TsSkinLook* LookOf(const TsSkinManager* manager);

}  // namespace skin
