// Shared routines of the button glyphs, and the class names of forms that the window-creation hook
// never skins.
#pragma once

namespace fw {
class TStringList;
}

namespace skin {

// Form class names the hook leaves alone (filled at start-up with "TApplication" and "TfcPopup").
fw::TStringList* ThirdPartySkipForms();

}  // namespace skin
