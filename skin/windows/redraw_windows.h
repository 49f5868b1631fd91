// Redrawing the windows skinned by handle (the list of skin/windows/dials.h).
#pragma once

namespace skin {

/// Every visible window skinned by handle is redrawn with its frame and children.
void RedrawHookedWindows();

}  // namespace skin
