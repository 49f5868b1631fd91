/*
 * Two tables indexed by TmvThirdPartyTypes, so their entries must keep the enum's order.
 */
#include "skin/core/defaults.h"

namespace skin {

const std::array<std::string, kThirdPartyTypeCount> mvThirdCaptions = {
    "Edit",        "Button",      "BitBtn",     "CheckBox", "ComboBox",  "Grid",
    "GroupBox",    "ListView",    "Panel",      "TreeView", "wwEdit",    "GridEh",
    "VirtualTree", "PageControl", "TabControl", "ToolBar",  "StatusBar", "SpeedButton"};

// Only tpButton names a class; the other entries are one space, not empty strings.
const std::array<std::string, kThirdPartyTypeCount> mvThirdNames = {
    " ", "TButton", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " "};

}  // namespace skin
