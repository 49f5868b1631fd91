// The forms folder's share of the library's mutable state: the menu painter's cache and answers,
// the providers of MDI forms, the scroll-bar engine's drag, the outline drag of a form, the dialog
// mode, the moment the forms were locked for a skin change, the system's caption heights and the
// re-entry flags that hold across providers. Its constructor is the reset; the library's state
// record (skin/library.cpp) holds one and binds it at start-up and at every ResetLibraryState.
// Code reaches it through FormsState(). Glow windows, the hide animation and the MDI child's icon
// form are windows and timers with their own clean-up; they stay with their units.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "skin/core/state_slot.h"
#include "skin/forms/form_messages.h"
#include "skin/forms/menus.h"
#include "skin/forms/sb_utils.h"

namespace skin {

class TsSkinProvider;

/// How many forms keep a frame image of their other activation state: the one activated and the
/// one deactivated by the last change.
constexpr std::size_t kStateImageHolders = 2;

/// The forms folder's share of the library's mutable state, reset by construction (see FormsState).
struct TsFormsState {
    /// The popup backgrounds, appended as popups open and emptied together.
    std::vector<TmvMenuCacheEntry> MenuInfoArray;
    /// Set while the library draws the items of an open popup menu; the popup-menu window handler
    /// paints the menu's frame only then, and clears it when a menu window is destroyed.
    bool mvCanHookMenu = false;
    /// When set, every measured and painted item uses this font instead of the screen's menu font.
    fw::TFont* CustomMenuFont = nullptr;
    /// The kind of the item last measured or drawn.
    TsMenuItemType CurrentItemType = smNormal;
    /// The extra line's answer of the last question.
    /// The section of the extra line.
    std::string ExtraLineSection;
    /// The caption of the extra line (UTF-8).
    std::string ExtraLineCaption;
    /// The glyph of the extra line; owned.
    std::unique_ptr<fw::TBitmap> ExtraLineGlyph;
    /// True while the extra line is being asked for.
    bool ExtraLineAsking = false;
    /// Written by every background preparation: the glyph column of that menu.
    /// The width of the glyph column, in pixels.
    int MenuGlyphWidth = 0;
    /// The width of the icon line, in pixels.
    int IconLineWidth = 0;

    /// The provider of the MDI parent form, or null.
    TsSkinProvider* MDISkinProvider = nullptr;
    /// The provider of the MDI child that was last maximized or activated, or null.
    TsSkinProvider* MaximizedChildProvider = nullptr;
    /// An MDI child was created while the active child was maximized: its first paint maximizes it.
    bool ChildCreatedMaximized = false;

    /// Set by the dialog provider while it attaches the children of a skinned dialog.
    bool mvDlgMode = false;
    /// The scroll-bar engine's press, hover and thumb drag; the last position it reported.
    TmvScrollState ScrollState;
    /// The last thumb position the engine reported, -1 for none.
    int nLastSBPos = -1;

    /// The outline drag of a form that moves or sizes by its border.
    TOutlineDrag OutlineDrag;
    /// Longest wait for running animations when the session ends (milliseconds).
    int EndSessionWaitLimit = 2000;
    /// The clock time when the skin change that last locked the forms began, or when they were
    /// locked for a repaint without a change of skin (milliseconds): the change's animation runs
    /// its course from then, so the work before it falls within its time.
    std::uint64_t FormsLockedMs = 0;
    /// The system's caption heights of a window and of a tool window, read on first use (a 0 is
    /// read again).
    ///@{
    int SysWndCaptHeight = 0;
    int SysToolCaptHeight = 0;
    ///@}
    /// Set while a control adapter attaches handlers (AddAllItems): a request of any adapter made
    /// meanwhile is answered by the run in progress, so two providers of one form never both take
    /// a control.
    bool AdapterAdding = false;
    /// The providers that keep a frame image of their form's other activation state, the one
    /// that took it last at the end: at most kStateImageHolders, the earliest dropping its image
    /// when another comes (about 4 MB each for a 1341x733 form).
    std::vector<TsSkinProvider*> StateImageHolders;
    /// Set while the main window's animation handles a minimize or restore command: the command
    /// the application then sends its window again takes the ordinary way.
    bool MainWindowCommandBusy = false;
};

/// The forms state of the library's record; before the record is first made, a default one of the
/// folder's own.
TsFormsState& FormsState();
/// Where the library's state record puts its forms part (TsStateSlot::Bind) and, at the first
/// start-up, takes over the folder's default part with what a program set in it before
/// (TsStateSlot::TakeDefault). The library's start-up and ResetLibraryState use it; nothing else does.
TsStateSlot<TsFormsState>& FormsStateSlot();

}  // namespace skin
