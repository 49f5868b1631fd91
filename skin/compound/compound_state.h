// The compound folder's share of the library's mutable state: the shell views' switches and the
// context menu they track, the large system images of the folder chooser, the dialog forms while
// they show and the colour dialog the colour boxes share. Its constructor is the reset; the
// library's state record (skin/library.cpp) holds one and binds it at start-up and at every
// ResetLibraryState. Code reaches it through CompoundState(). The desktop folder, the small system
// images and the change lock are made by the shell views' start-up and freed by their shutdown,
// and the calendar's texts are loaded with the library's texts; they stay with their units.
#pragma once

#include <memory>

#include "platform/shell/shlobj.h"
#include "skin/core/state_slot.h"

namespace skin {

class TPathDialogForm;
class TsColorDialog;
class TsColorDialogForm;

/// The compound folder's share of the library's mutable state (see the file's head).
struct TsCompoundState {
    /// Whether a shell folder's first question for its attributes asks for all of them.
    bool UseAllFolderAttributes = true;
    /// When set, shell trees and lists fill no folders.
    bool DontFoldersGenerate = false;
    /// The context menu of a shell item while it is tracked: its owner-drawn items' messages go to it.
    std::shared_ptr<win::IContextMenu2> ActiveContextMenu2;
    /// The large system image list of the folder chooser's root buttons, asked once (a null answer
    /// is asked again).
    win::HIMAGELIST LargeShellImages = nullptr;
    /// The folder chooser's form while it shows, else null.
    TPathDialogForm* PathDialogForm = nullptr;
    /// The colour chooser's form while it shows, else null.
    TsColorDialogForm* ColorDialogForm = nullptr;
    /// The colour dialog the colour boxes share, made on the first "Custom..." pick: it keeps the
    /// custom colours picked in one box for the others.
    std::unique_ptr<TsColorDialog> ColorBoxDialog;

    /// The state as the start-up leaves it (the reset).
    TsCompoundState();
    /// Frees the shared colour dialog; defined where the dialog's class is complete.
    ~TsCompoundState();
    /// Not copied: the part owns the shared colour dialog.
    TsCompoundState(const TsCompoundState&) = delete;
    /// Not assigned: the part owns the shared colour dialog.
    TsCompoundState& operator=(const TsCompoundState&) = delete;
};

/// The compound state of the library's record; before the record is first made, a default one of
/// the folder's own.
TsCompoundState& CompoundState();
/// Where the library's state record puts its compound part (TsStateSlot::Bind) and, at the first
/// start-up, takes over the folder's default part with what a program set in it before
/// (TsStateSlot::TakeDefault). The library's start-up and ResetLibraryState use it; nothing else does.
TsStateSlot<TsCompoundState>& CompoundStateSlot();

}  // namespace skin
