// The registry of skinned forms and the broadcasts to them.
//
// HookedComponents lists the forms that have a skin provider, so that skin commands reach every
// skinned form; the form locking of skin/forms/form_locking.h freezes and releases those forms
// around a skin change.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/messages.h"
#include "skin/core/vcl_utils.h"

namespace fw {
class TComponent;
class TCustomForm;
class TIcon;
}  // namespace fw

namespace skin {

/// The forms that have a skin provider, in order of registration (a removed entry's place is taken
/// by the last entry). Entries are never null.
extern std::vector<fw::TCustomForm*> HookedComponents;
/// The program file's small and large icons (null when none), for the skinned title bar.
extern std::unique_ptr<fw::TIcon> AppIcon;
/// The program file's large icon (null when none).
extern std::unique_ptr<fw::TIcon> AppIconLarge;

/// Called by a skin provider's constructor: appends the form (null is ignored).
void IntSkinForm(fw::TCustomForm* Form);
/// Called by a skin provider's destructor: removes every entry of the form.
void IntUnSkinForm(fw::TCustomForm* Form);

/// All forms of the application (those without a provider: their window and control tree; the MDI
/// client of an MDI parent), then SendToHooked.
void AppBroadCastS(fw::TMessage& Message);
/// The forms of HookedComponents (window, control tree, MDI client), then every visible window
/// skinned by handle (the dialogs of skin/windows/dials.h, through the creation hook service).
void SendToHooked(fw::TMessage& Message);

/// Unit start-up (the program's icons) and shutdown (icons freed, registry emptied); each runs once.
void SkinnedFormsStartup();
/// Ends the registry (icons freed, registry emptied).
void SkinnedFormsShutdown();

}  // namespace skin
