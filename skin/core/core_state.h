// The core folder's share of the library's mutable state: the switches, the animation and fade
// counters, the version facts, the hint and drop-down bookkeeping of buttons, and the flags of a
// skin change. Its constructor is the reset: a fresh TsCoreState is what the library's start-up
// leaves. The library's state record (skin/library.cpp) holds one and binds it at start-up and at
// every ResetLibraryState; code reaches it through CoreState().
//
// What a unit's start-up loads and its shutdown frees (system entry points, decoded images, start
// counts) stays with that unit, and so do the registries whose entries come and go with objects
// (the default manager, the hooked forms).
#pragma once

#include <cstdint>
#include <string>

#include "platform/sys/wintypes.h"
#include "skin/core/loader_state.h"
#include "skin/core/startup.h"
#include "skin/core/state_slot.h"

namespace fw {
class TControl;
class TCustomForm;
}  // namespace fw

namespace skin {

/// The core folder's share of the library's mutable state, reset by construction (see CoreState).
struct TsCoreState {
    /// The platform's version facts as the skin manager keeps them: the NT family of the desktop
    /// platform, version 6.1, which the platform stands in for.
    TOSVersionInfo OSVersionInfo = PlatformVersionInfo();
    /// True: the platform counts as the NT family.
    bool IsNT = true;

    /// Set while a form, dialog or control animation prepares or runs: skinned controls then count
    /// as cached and paint only into print device contexts, and SetParentUpdated does nothing.
    bool InAnimationProcess = false;
    /// Fades of buttons are forbidden; the number of animations running.
    /// Fades of buttons are forbidden.
    bool FadingForbidden = false;
    /// The number of animations running.
    int mvAnimCount = 0;

    /// The speed button whose drop-down menu is open (null when none).
    fw::TControl* TempControl = nullptr;
    /// The application's ShowHint, kept while a pressed button has hints switched off
    /// (ShowHintStored).
    bool AppShowHint = false;
    /// True while AppShowHint holds a kept value.
    bool ShowHintStored = false;
    /// The open magnifier form (null when none): fade and animation timers send it SKC_REFRESH after
    /// each frame so that a magnified view follows them.
    fw::TCustomForm* mvMagnForm = nullptr;

    /// Global switches.
    /// The window of the form shown as a skin preview (the program was started with "/mvpreview"), null for
    /// none.
    win::HWND mvPreviewHandle = nullptr;
    /// True while the first form shown should become the preview form.
    bool mvPreviewNeeded = false;
    /// True while the preview form is being repainted.
    bool mvSkinPreviewUpdating = false;
    /// Set while a button is drawn pressed for a key press (all buttons drawn pushed).
    bool fGlobalFlag = false;
    /// Set, graphic children are left in the cache copies (painted over the parent's image).
    bool StdTransparency = false;
    /// Set, handlers keep the controls' own fonts.
    bool mv_KeepOwnFont = false;
    /// Set, the taskbar's thumbnails and previews show the skinned image.
    bool mv_ChangeThumbPreviews = false;
    /// Set, buttons ignore the mouse for hover.
    bool MouseForbidden = false;
    /// Set, an MDI client's background is painted from the skin.
    bool DrawSkinnedMDIWall = true;
    /// Set, an MDI client's scroll bars are skinned.
    bool DrawSkinnedMDIScrolls = true;
    /// Set, a glyph's hot cell is the first (older glyph order).
    bool mvOldGlyphsOrder = false;

    /// Set by the skin manager while a new skin is announced; cleared by SKC_NEWSKIN and
    /// SKC_SECTIONCHANGED.
    bool RestrictDrawing = false;
    /// Set by the skin manager while a skin changes (controls skip fading meanwhile).
    bool aSkinChanging = false;
    /// The clock time (win::clock::NowMs) a change of the skin's name began, 0 when none runs: the
    /// change's animation runs its course from then, so loading the skin falls within its duration.
    std::uint64_t SkinChangeStartMs = 0;
    /// The upper-case name of the skin section whose data changed last (read by SKC_SECTIONCHANGED).
    std::string GlobalSectionName;
    /// Load-time state: when true a skin folder wins over a packed file of the same name.
    bool UnPackedFirst = false;
    /// Set while PaintControls runs (a nested call does nothing).
    bool mvGraphPainting = false;

    /// The skin loader's working state: empty between loads.
    TsLoaderState Loader;
};

/// The core state of the library's record; before the record is first made (a test program of one
/// folder that builds just the objects it tests), a default one of the folder's own.
TsCoreState& CoreState();
/// Where the library's state record puts its core part (TsStateSlot::Bind) and, at the first
/// start-up, takes over the folder's default part with what a program set in it before
/// (TsStateSlot::TakeDefault). The library's start-up and ResetLibraryState use it; nothing else does.
TsStateSlot<TsCoreState>& CoreStateSlot();

}  // namespace skin
